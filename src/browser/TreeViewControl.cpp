#include "browser/TreeViewControl.h"

#include <QHash>
#include <QVarLengthArray>
#include <algorithm>
#include <optional>

#include "browser/PreStatus.h"
#include "browser/Ruzud.h"
#include "core/Globals.h"
#include "core/MesgBox.h"
#include "core/Messages.h"
#include "core/Options.h"
#include "core/Transfer.h"
#include "core/modGeneral.h"
#include "platform/Locale.h"
#include "platform/VbError.h"
#include "platform/VbStrings.h"
#include "signin/clsController.h"

using forms::TreeNode;
using forms::UniTreeViewMC;

Global<TreeViewControlClass> TreeViewControl;
StringCollection colRemoteDirAux;
QStringList arrDisplayZone;
bool bDisplayZoneLoaded = false;
QString strTimeStampSetting;

namespace {
const QString kOwner = QStringLiteral(" of Class Module TreeViewControl");
QString where(const char* proc) {
    return QStringLiteral("in procedure ") + QLatin1String(proc) + kOwner;
}

// The ">"-separated fields of one listing entry, as views into the entry, which outlives them.
// Laid out as splitting the entry gives them: an entry without ">" is one field.
class EntryFields {
  public:
    explicit EntryFields(const QString& entry) {
        qsizetype start = 0;
        for (qsizetype i = 0; i < entry.size(); ++i) {
            if (entry.at(i) != QLatin1Char('>')) continue;
            fields_.append(QStringView(entry).mid(start, i - start));
            start = i + 1;
        }
        fields_.append(QStringView(entry).mid(start));
    }
    qsizetype size() const { return fields_.size(); }
    // A missing field is an error, as indexing past an array's end is.
    QStringView at(qsizetype i) const {
        if (i < 0 || i >= fields_.size()) throw VbError::SubscriptOutOfRange();
        return fields_[i];
    }

  private:
    QVarLengthArray<QStringView, 8> fields_;
};

// The last part of a "/"-separated path, trailing separators left out (the path itself when it
// has no separator), as StrUtil's GetLastPathPart gives it.
QStringView lastPathPart(QStringView path) {
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    const qsizetype at = path.lastIndexOf(QLatin1Char('/'));
    return at < 0 ? path : path.mid(at + 1);
}

// The Size cell of a listed file: the size field, trimmed of blanks, as GetProperSizeValue
// writes it; empty for a blank field. The engine writes plain decimal digits, read here
// without the general number reading.
QString sizeCell(QStringView size) {
    while (!size.isEmpty() && size.front() == QLatin1Char(' ')) size = size.mid(1);
    while (!size.isEmpty() && size.back() == QLatin1Char(' ')) size.chop(1);
    if (size.isEmpty()) return {};
    qint64 bytes = 0;
    bool digits = size.size() <= 15;
    for (qsizetype i = 0; digits && i < size.size(); ++i) {
        const char16_t c = size[i].unicode();
        digits = c >= u'0' && c <= u'9';
        bytes = bytes * 10 + (c - u'0');
    }
    return GetProperSizeValue(digits ? double(bytes) : size.toString().toDouble());
}

// What CalculateDateTime answers for a text it cannot read as a date.
const QString kNoDate = QStringLiteral("00/00/00 00:00:00");

const char* const kDayNames[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
const char* const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The value of count decimal digits from pos, or -1 when one of them is not a digit.
int digitsAt(const QString& t, int pos, int count) {
    int v = 0;
    for (int k = pos; k < pos + count; ++k) {
        const char16_t c = t.at(k).unicode();
        if (c < u'0' || c > u'9') return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// The date of an engine date text laid out exactly as the engine writes it, "Mon, 15 Mar 2010
// 10:20:30 GMT" (any three-letter zone, read as Greenwich time): the date CalculateDateTime
// arrives at for such a text, read in one pass. Nothing for every other text, which
// CalculateDateTime then reads its own way.
std::optional<QDateTime> ReadEngineDate(const QString& text) {
    const QString t = platform::Trim(text);
    if (t.size() != 29 || t.at(3) != QLatin1Char(',') || t.at(4) != QLatin1Char(' ') ||
        t.at(7) != QLatin1Char(' ') || t.at(11) != QLatin1Char(' ') ||
        t.at(16) != QLatin1Char(' ') || t.at(19) != QLatin1Char(':') ||
        t.at(22) != QLatin1Char(':') || t.at(25) != QLatin1Char(' '))
        return std::nullopt;
    const QString day = t.left(3).toUpper();
    if (std::none_of(std::begin(kDayNames), std::end(kDayNames),
                     [&](const char* d) { return day == QLatin1String(d); }))
        return std::nullopt;
    const QStringView monthName = QStringView(t).mid(8, 3);
    int month = 0;
    for (int m = 0; m < 12 && !month; ++m)
        if (monthName == QLatin1String(kMonthNames[m])) month = m + 1;
    const int d = digitsAt(t, 5, 2), y = digitsAt(t, 12, 4), h = digitsAt(t, 17, 2),
              mi = digitsAt(t, 20, 2), sec = digitsAt(t, 23, 2);
    if (!month || d < 0 || y < 100 || h < 0 || h > 23 || mi < 0 || mi > 59 || sec < 0 || sec > 59)
        return std::nullopt;
    const QDate date(y, month, d);
    if (!date.isValid()) return std::nullopt;
    return QDateTime(date, QTime(h, mi, sec), Qt::UTC);
}

// The Modified Date cells of one remote listing: the display zone's offset is read once, each
// engine date is converted once, and a date met again takes the cell made for it before.
class ListingDates {
  public:
    explicit ListingDates(TreeViewControlClass& tv) : tv_(tv) {}

    // The date shifted into the display zone, a blank and the zone's name.
    QString cell(QStringView engineDateView) {
        if (arrDisplayZone.size() < 2) throw VbError::SubscriptOutOfRange();
        // Looked up without copying the text; only a new date is copied, to be kept.
        const auto known = cells_.constFind(forms::TreeKeyRef(engineDateView));
        if (known != cells_.constEnd()) return *known;
        const QString engineDate = engineDateView.toString();
        std::optional<QDateTime> when = ReadEngineDate(engineDate);
        if (!when) {
            // Any other text goes the long way, with its trace lines when it is no date.
            tv_.CalculateDateTime(engineDate);
            // A date that could not be read shows only the zone's name.
            const QString shown =
                tv_.strDateText == kNoDate
                    ? QString()
                    : ConvertStdTime(tv_.strDateText, arrDisplayZone[0], arrDisplayZone[1]);
            return shown + QLatin1Char(' ') + arrDisplayZone[0];
        }
        if (!offsetRead_) {
            offsetSecs_ = Secondcalculation(arrDisplayZone[1]).toLong();
            offsetRead_ = true;
        }
        QString text = platform::FormatGeneralDate(when->addSecs(offsetSecs_)) + QLatin1Char(' ') +
                       arrDisplayZone[0];
        if (cells_.size() >= kRemembered) {
            cells_.clear();
            dates_.clear();
        }
        dates_.append(engineDate);
        cells_.insert(forms::TreeKeyRef(dates_.constLast()), text);
        return text;
    }

  private:
    static constexpr int kRemembered = 4096;
    TreeViewControlClass& tv_;
    // The cells by engine date; the keys view the texts kept in dates_ (whose characters stay
    // in place as the list grows).
    QHash<forms::TreeKeyRef, QString> cells_;
    QStringList dates_;
    bool offsetRead_ = false;
    qint64 offsetSecs_ = 0;
};
}  // namespace

void TreeViewControlClass::setUpImageList(UniTreeViewMC* ColTreeView, forms::Form*) {
    try {
        QList<QIcon> icons;
        forms::ImageList* list = Ruzud->ImageListColTree;
        for (int i = 1; i <= list->Count(); ++i) icons << list->ListImages(i).Picture.Icon();
        ColTreeView->setImages(icons);
    } catch (...) {
    }
}

void TreeViewControlClass::setUpColumns(UniTreeViewMC* ColTreeView, int nNameWidth, int nSizeWidth,
                                        int nDateWidth) {
    try {
        ColTreeView->setColumnWidth(1, nNameWidth);
        ColTreeView->setColumnText(1, QStringLiteral("Name"));
        ColTreeView->AddColumn(QStringLiteral("size"), QStringLiteral("Size"), nSizeWidth);
        ColTreeView->AddColumn(QStringLiteral("moddate"), QStringLiteral("Modified Date"),
                               nDateWidth);
        // A column without width is not shown at all.
        for (int c = 1; c <= ColTreeView->ColumnCount(); ++c)
            ColTreeView->view()->setColumnHidden(c - 1, ColTreeView->Column(c).Width == 0);
    } catch (...) {
    }
}

long TreeViewControlClass::iconIndex(const QString& eType) {
    try {
        forms::ImageList* list = Ruzud->ImageListColTree;
        try {
            int pos = list->ListImages(eType).Index;
            if (pos >= 1) return pos - 1;
        } catch (...) {
        }
        return list->ListImages(QStringLiteral("folder")).Index - 1;
    } catch (...) {
        return 6;
    }
}

TreeNode* TreeViewControlClass::addRootNode(UniTreeViewMC* tree, const QString& text,
                                            const QString& key, const QString& imageKey) {
    try {
        long img = iconIndex(imageKey);
        return tree->AddNode(key, text, img, img);
    } catch (const std::exception& e) {
        TraceError(e, where("addRootNode"));
        return nullptr;
    }
}

TreeNode* TreeViewControlClass::addParentNode(TreeNode* parent, const QString& text,
                                              const QString& key, const QString& imageKey) {
    try {
        long img = iconIndex(imageKey);
        return parent->AddChild(key, text, img, img, true);
    } catch (const std::exception& e) {
        TraceError(e, where("addParentNode"));
        return nullptr;
    }
}

void TreeViewControlClass::addChildNodes(TreeNode* parent, StringCollection& entries, bool bRemote,
                                         bool bDoNotAddFile, const QString&) {
    try {
        // Folders end with "/": local paths are POSIX paths as well.
        ChangeNewStdTime();
        if (parent->ChildCount() >= 1) return;
        ListingDates dates(*this);
        // Without exclusion marks every folder and every file has the same image.
        const long folderImage = iconIndex(QStringLiteral("folder"));
        const long fileImage = iconIndex(QStringLiteral("file"));
        parent->Tree()->ReserveNodes(int(entries.Count()));

        auto image = [&](const EntryFields& fields, const QString& key, const QString& kind,
                         long plain) {
            if (!bMarkExcluded) return plain;
            QString path = fields.at(3).toString();
            path.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
            bItemExcluded = IsExcluded(path, kind);
            return bItemExcluded ? iconIndex(key + QStringLiteral("gray")) : iconIndex(key);
        };
        auto dateCell = [&](TreeNode* node, const EntryFields& fields) {
            node->setCellText(2, bRemote ? dates.cell(fields.at(1)) : fields.at(1).toString());
        };

        // Folders first, in listing order.
        for (const QString& entry : entries) {
            if (!entry.endsWith(QLatin1Char('/'))) continue;
            const EntryFields fields(entry);
            const QStringView path = fields.at(3);
            const QString name = lastPathPart(path.left(path.size() - 1)).toString();
            const long img =
                image(fields, QStringLiteral("folder"), QStringLiteral("Folder"), folderImage);
            TreeNode* node = parent->AddChild(entry, name, img, img, true);
            dateCell(node, fields);
        }
        if (bDoNotAddFile) return;
        // Then the files, in listing order.
        for (const QString& entry : entries) {
            if (entry.endsWith(QLatin1Char('/'))) continue;
            const EntryFields fields(entry);
            const QString name = lastPathPart(fields.at(3)).toString();
            const long img =
                image(fields, QStringLiteral("file"), QStringLiteral("File"), fileImage);
            TreeNode* node = parent->AddChild(entry, name, img, img, false);
            if (fields.size() > 1) {
                node->setCellText(1, sizeCell(fields.at(2)));
                dateCell(node, fields);
            }
        }
    } catch (const std::exception& e) {
        TraceError(e, where("addChildNodes"));
    }
}

bool TreeViewControlClass::setRemoteColTreeRoot(UniTreeViewMC* tree, bool bDontDispMsg,
                                                bool bDoNotAddFile) {
    try {
        TreeNode* root = addRootNode(tree, QStringLiteral("My Orvane"), strRemoteRoot,
                                     QStringLiteral("kestrix"));
        if (!root) return false;
        bool listed = PopulateRemoteFolder(root, bDontDispMsg, bDoNotAddFile);
        root->setExpanded(true);
        return listed;
    } catch (const std::exception& e) {
        TraceError(e, where("setRemoteColTreeRoot"));
        return false;
    }
}

bool TreeViewControlClass::PopulateRemoteTreeView(forms::Form* FilFrm, UniTreeViewMC* TreeView,
                                                  bool, bool bColTree, bool bDontDispMsg, bool,
                                                  bool bDoNotAddFile) {
    const QString name = FilFrm ? FilFrm->Name() : QString();
    try {
        Options->WriteTrace(QStringLiteral(" Enter PopulateRemoteTreeView") + name);
        if (bColTree) {
            setUpImageList(TreeView, FilFrm);
            if (!setRemoteColTreeRoot(TreeView, bDontDispMsg, bDoNotAddFile)) {
                bConnected = false;
                return false;
            }
            Ruzud->setMousePointer(0);
        }
        bConnected = true;
        Ruzud->setMousePointer(0);
        Options->WriteTrace(QStringLiteral(" Exit PopulateRemoteTreeView") + name);
        return true;
    } catch (const std::exception& e) {
        TraceError(e, where("PopulateRemoteTreeView"));
        return false;
    }
}

bool TreeViewControlClass::PopulateRemoteFolder(TreeNode* node, bool bDontDispMsg,
                                                bool bDoNotAddFile) {
    bool result = false;
    try {
        Ruzud->setMousePointer(11);
        if (node->ChildCount() >= 1) return false;
        node->setExpanded(false);
        QString path = platform::Trim(objStrUtil->GetKeyField(3, node->Key()));
        StringCollection entries;
        colRemoteDirAux.Clear();
        if (clsController->Cont_GetRemoteDirContents(path, entries, colRemoteDirAux)) {
            addChildNodes(node, entries, true, bDoNotAddFile, QString());
            result = true;
        } else if (!bDontDispMsg) {
            clsController->GetErrorString();
            MesgBox->MessageBox(GetMessageText(480) + dav_geterrorstring(), 0, 0, strProductTitle);
        }
        // A folder found empty loses its expand button; one with children shows them.
        if (node->ChildCount() > 0) {
            node->setHasChildren(true);
            node->setExpanded(true);
        } else {
            node->setHasChildren(false);
        }
    } catch (const std::exception& e) {
        TraceError(e, where("PopulateRemoteFolder"));
        return false;
    }
    return result;
}

bool TreeViewControlClass::RefreshTreeNodes(TreeNode* RefreshNode, bool bRemote, bool,
                                            bool bDontDispMsg) {
    bool result = false;
    // Goes on past failing steps; only a window unloaded under it ends the refresh.
    auto step = [](auto&& f) {
        try {
            f();
            return true;
        } catch (const std::exception& e) {
            return ErrDescription(e).compare(QLatin1String("Object has been unloaded."),
                                             Qt::CaseInsensitive) != 0;
        }
    };
    Options->WriteTrace(QStringLiteral("Enter RefreshTreeNodes"));
    if (!bConnected) return false;
    if (!step([] { Transfer->Trf_DisableComponent(); })) return result;
    bool wait = false;
    if (!step([&] {
            wait = Ruzud->Pict_Refresh->Enabled() && !bRestoreRunning && !bRestoreWizardOpen;
        }))
        return result;
    if (wait) {
        if (!step([] { PreStatus->Show(forms::vbModeless); })) return result;
        if (!step([] { PreStatus->status->setCaption(QStringLiteral("Refreshing ...")); }))
            return result;
        if (!step([] { PreStatus->Refresh(); })) return result;
    }
    if (!step([&] {
            if (RefreshNode) RefreshNode->ClearChildren();
        }))
        return result;
    result = true;
    if (bRemote) {
        if (!step([&] {
                TreeNode* node =
                    RefreshNode ? RefreshNode : Ruzud->ColumnRemoteTreeView->NodeItem(1);
                PopulateRemoteFolder(node, bDontDispMsg, false);
            }))
            return result;
    } else if (!step([&] { PopulateLocalFolder(RefreshNode, false, false, false); })) {
        return result;
    }
    // The folder keeps its expand button, also when it is empty now.
    if (!step([&] {
            if (!RefreshNode)
                throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
            RefreshNode->setHasChildren(true);
        }))
        return result;
    if (!step([&] {
            if (Ruzud->Pict_Refresh->Enabled() && !bRestoreRunning && !bRestoreWizardOpen)
                PreStatus.Unload();
        }))
        return result;
    step([] { Transfer->Trf_EnableComponent(); });
    Options->WriteTrace(QStringLiteral("Exit RefreshTreeNodes"));
    return result;
}

void TreeViewControlClass::Class_Initial(forms::Form* refform) {
    refOwnerForm = refform;
    Options->WriteTrace(QStringLiteral("Enter  Class_Initial ") +
                        (refform ? refform->Name() : QString()));
    Options->WriteTrace(QStringLiteral("Exit  Class_Initial "));
}

void TreeViewControlClass::ChangeNewStdTime() {
    if (bDisplayZoneLoaded) return;
    try {
        strTimeStampSetting =
            platform::Trim(Transfer->Trf_ReadUserProfile(QStringLiteral("TimeStamp")));
    } catch (...) {
    }
    try {
        const QString setting = strTimeStampSetting.isEmpty()
                                    ? QStringLiteral("PST") + QChar(8) + QStringLiteral("-0800")
                                    : strTimeStampSetting;
        arrDisplayZone = setting.split(QChar(8));
    } catch (...) {
    }
    bDisplayZoneLoaded = true;
}

void TreeViewControlClass::CalculateDateTime(const QString& Timeattribute) {
    static const QStringList days = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
    static const QStringList months = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                       "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    try {
        const QString trimmed = platform::Trim(Timeattribute);
        if (trimmed.isEmpty()) {
            strDateText = kNoDate;
            return;
        }
        QString text = Timeattribute;
        int month = -1;
        if (days.contains(trimmed.left(3).toUpper()))
            month = months.indexOf(trimmed.mid(8, 3).toUpper());
        if (month >= 0) {
            QString name = months[month].left(1) + months[month].mid(1).toLower();
            text.replace(name, QStringLiteral("%1").arg(month + 1, 2, 10, QLatin1Char('0')));
            text = platform::Trim(text);
            text = platform::Trim(text.left(text.size() - 3));
            text.remove(QLatin1Char(','));
            text = platform::Trim(text.mid(3));
            QStringList parts = text.split(QLatin1Char(' '));
            if (parts.size() >= 4) {
                const bool dayFirst =
                    strShortDateFormat.startsWith(QLatin1Char('d'), Qt::CaseInsensitive);
                text = (dayFirst ? parts[0] + '/' + parts[1] : parts[1] + '/' + parts[0]) + '/' +
                       parts[2] + ' ' + parts[3];
            }
        }
        std::optional<QDateTime> when = platform::ParseDate(text);
        if (!when) throw VbError(13, QStringLiteral("Type mismatch"));
        strDateText = platform::FormatGeneralDate(*when);
    } catch (const std::exception& e) {
        strDateText = kNoDate;
        Options->WriteTrace(QStringLiteral("Error in CalculateDateTime(), Reason : ") +
                            ErrDescription(e));
    }
}
