#include "browser/SkinImageLists.h"

#include "browser/RuzudArtwork.h"
#include "core/Artwork.h"
#include "core/ArtworkRemoteOps.h"
#include "core/ArtworkReports.h"
#include "core/ArtworkWizard.h"

namespace {
using Painters = artwork::KeyedPainters;

// The skin's own keys first, then those of the main window's artwork, then those of the other
// windows' artwork, each key once (the first one added stays). The list lives until the process
// ends and is never destroyed: its pictures must not outlive the application object in a
// static destructor.
const forms::ImageList* buildList(const QString& name, const QStringList& skinKeys,
                                  const QStringList& mainWindowKeys,
                                  std::initializer_list<Painters> others) {
    auto* list = new forms::ImageList(nullptr, name);
    for (const QString& key : skinKeys)
        list->AddDrawnWhenUsed(
            key, [key] { return artwork::Draw(key); }, artwork::ImageSize(key));
    for (const QString& key : mainWindowKeys)
        if (!list->Exists(key))
            list->AddDrawnWhenUsed(
                key, [key] { return artwork::DrawMainWindow(key); },
                artwork::MainWindowImageSize(key));
    for (const Painters& painters : others)
        for (const auto& [key, draw] : painters)
            if (!list->Exists(key)) list->AddDrawnWhenUsed(key, draw);
    return list;
}
}  // namespace

const forms::ImageList& SkinImageList1() {
    static const forms::ImageList* list = buildList(
        QStringLiteral("ImageList1QM"), artwork::ImageList1Keys(), artwork::MainWindowList1Keys(),
        {artwork::WizardImageList1(), artwork::RemoteOpsImageList1()});
    return *list;
}

const forms::ImageList& SkinImageList4() {
    static const forms::ImageList* list = buildList(
        QStringLiteral("ImageList4QM"), artwork::ImageList4Keys(), artwork::MainWindowList4Keys(),
        {artwork::WizardImageList4(), artwork::RemoteOpsImageList4(),
         artwork::ReportsImageList4()});
    return *list;
}
