#pragma once
// A scripted engine for the remote tree: listings by folder path, and a record of each listing
// with what the main window showed while it ran.
#include <QMap>
#include <QStringList>
#include <functional>
#include <memory>

#include "../support/NullEngine.h"
#include "browser/PreStatus.h"
#include "browser/Ruzud.h"
#include "components/engine/ServiceEngine.h"
#include "core/Globals.h"
#include "signin/clsController.h"

namespace scripted {

struct Listing {
    QString path;
    QString pleaseWait;  // the please-wait window's status text, "" when it was not up
    bool windowEnabled = true;
};

struct Script {
    QMap<QString, QStringList> folders;  // a missing path fails
    QList<Listing> listings;
    // Answers a folder-size request (the folder's path); none gives no size.
    std::function<QString(const QString&)> onRemoteSize;
    // Runs inside the engine's listing and restore calls (what a test looks at meanwhile).
    std::function<void()> whileListing, whileRestoring;
    int count(const QString& path) const {
        int n = 0;
        for (const Listing& l : listings) n += l.path == path;
        return n;
    }
};

inline Script*& current() {
    static Script* s = nullptr;
    return s;
}

class Engine : public NullEngine {
  public:
    bool GetDirContents(QString& path, StringCollection& e, StringCollection&) override {
        Listing l;
        l.path = path;
        if (PreStatus.IsLoaded() && PreStatus.instance()->Visible())
            l.pleaseWait = PreStatus.instance()->status->Caption();
        l.windowEnabled = Ruzud.instance()->Enabled();
        if (current()->whileListing) current()->whileListing();
        current()->listings << l;
        if (!current()->folders.contains(path)) return false;
        for (const QString& s : current()->folders.value(path)) e.Add(s);
        return true;
    }
    short Restore(StringCollection&, double&, const QString&, const QString&, const QString&, bool,
                  bool, bool, int, bool&) override {
        if (current()->whileRestoring) current()->whileRestoring();
        return 1;
    }
    QString GetRemoteSize(const QString& path, const QString&, long&) override {
        return current()->onRemoteSize ? current()->onRemoteSize(path) : QString();
    }
    QString GetErrorText() override { return "no such folder"; }
};

// A listing entry: six fields, the sixth the URL-encoded path.
inline QString entry(const QString& path, const QString& size = "1",
                     const QString& date = "Mon, 15 Mar 2010 10:20:30 GMT") {
    return "x>" + date + ">" + size + ">" + path + ">>" + QString(path).replace(" ", "%20");
}

// Installs the script as the engine of this test process.
inline void Use(Script& s) {
    current() = &s;
    SetServiceEngineFactory(
        []() -> std::unique_ptr<IServiceEngine> { return std::make_unique<Engine>(); });
}

}  // namespace scripted
