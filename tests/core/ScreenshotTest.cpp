// Pictures of the skinned boxes, for a person to look at. Runs only when ORVANE_SHOTS_DIR names
// a folder (e.g. under xvfb-run with QT_QPA_PLATFORM=xcb); writes one PNG per box there.
#include <gtest/gtest.h>

#include <QBitmap>
#include <QDir>
#include <QPainter>
#include <QTimer>

#include "core/FrmInputBox.h"
#include "core/Globals.h"
#include "core/MesgBox.h"

namespace {
QString shotsDir() {
    return qEnvironmentVariable("ORVANE_SHOTS_DIR");
}

// The window as drawn, with what lies outside its rounded region left transparent.
QImage grabShaped(QWidget* w) {
    QImage img = w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QRegion mask = w->mask();
    if (!mask.isEmpty())
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (!mask.contains(QPoint(x, y))) img.setPixel(x, y, 0);
    return img;
}

void saveWhenShown(forms::Form* form, const QString& file, std::function<void()> answer) {
    QTimer::singleShot(300, [=] {
        QImage img = grabShaped(form->window());
        EXPECT_TRUE(img.save(QDir(shotsDir()).filePath(file)));
        EXPECT_GT(img.width(), 200);  // the narrowest box is some 270 pixels wide
        // The header band is blue.
        QColor band = img.pixelColor(img.width() / 2, 12);
        EXPECT_GT(band.blue(), band.red() + 60);
        answer();
    });
}
}  // namespace

TEST(Screenshot, MessageBoxAndInputBox) {
    if (shotsDir().isEmpty()) GTEST_SKIP() << "ORVANE_SHOTS_DIR is not set";
    QDir().mkpath(shotsDir());
    strProductTitle = QStringLiteral("Orvane for Quillmere - Zazavez Azivizo");

    struct Box {
        QString file;
        QString text;
        int icon, style;
    } boxes[] = {
        {"mesgbox_three_buttons.png",
         "The restore could not copy 'Quarterly report.xlsx' to the destination folder. Retry, "
         "cancel the restore, or ignore this file and go on?",
         3, 3},
        {"mesgbox_yes_no.png", "Do you want to delete the selected items?", 1, 2},
        {"mesgbox_ok.png", "Select the file(s)/folder(s) to restore.", 0, 0},
        {"mesgbox_narrow.png", "Go on?", 1, 2},
        {"mesgbox_error.png",
         "Unable to connect to server. Ensure that you have an Orvane account associated with "
         "this email address.",
         2, 1},
        {"mesgbox_link.png",
         "Unable to open the file https://www.orvane-quillmere.example/orvanee/jsp/"
         "ove_freesignup.jsp?type=M\r\nReason: The program that opens files and web pages "
         "(xdg-open) is not installed or could not be started. On Debian it comes with the "
         "package xdg-utils.",
         3, 0},
    };
    for (const Box& b : boxes) {
        saveWhenShown(MesgBox.instance(), b.file, [] { MesgBox.instance()->Unload(); });
        MesgBox->MessageBox(b.text, b.icon, b.style, strProductTitle);
    }

    saveWhenShown(FrmInputBox.instance(), "inputbox.png", [] { FrmInputBox.instance()->Unload(); });
    FrmInputBox->ShowInputMessage("Enter the name of the folder", strProductTitle, "New folder");
}
