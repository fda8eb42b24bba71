#include "core/MesgBox.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

forms::FormRef<MesgBoxForm> MesgBox;

MesgBoxForm::MesgBoxForm() : Form(QStringLiteral("MesgBox")) { ShowInTaskbar = false; }

void MesgBoxForm::QueueAnswer(int answer) { QueuedAnswers().push_back(answer); }

std::deque<int>& MesgBoxForm::QueuedAnswers() {
    static std::deque<int> q;
    return q;
}

QStringList& MesgBoxForm::AnsweredTexts() {
    static QStringList texts;
    return texts;
}

int MesgBoxForm::MessageBox(const QString& Message, int Icon, int style, const QString& Title) {
    return ShowMessage(Message, Icon, style, Title);
}

int MesgBoxForm::ShowMessage(const QString& Message, int Icon, int style, const QString& Title) {
    if (!QueuedAnswers().empty()) {
        result = QueuedAnswers().front();
        QueuedAnswers().pop_front();
        AnsweredTexts().append(Message);
        return result;
    }
    // A plain box until the skinned one replaces it.
    if (!IsLoaded()) Load();
    setCaption(Title);
    QWidget* w = window();
    auto* layout = new QVBoxLayout(w);
    auto* text = new QLabel(Message, w);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    struct B {
        const char* caption;
        int answer;
    };
    static const std::vector<std::vector<B>> sets = {
        {{"&OK", 0}},
        {{"&OK", 0}, {"&Cancel", 2}},
        {{"&Yes", 6}, {"&No", 7}},
        {{"&Ok", 0}, {"&Cancel", 2}, {"&Retry", 4}},
        {{"&Ok", 0}, {"&Cancel", 2}, {"&Ignore", 5}}};
    const auto& buttons = sets[(style >= 0 && style <= 4) ? style : 0];
    for (const B& b : buttons) {
        auto* btn = new QPushButton(QString::fromLatin1(b.caption), w);
        int answer = b.answer;
        QObject::connect(btn, &QPushButton::clicked, [this, answer] {
            result = answer;
            Unload();
        });
        row->addWidget(btn);
    }
    Show(forms::vbModal);
    return result;
}
