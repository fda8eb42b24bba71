#pragma once
// The client's own modal message box. Answer codes: 0 OK, 2 Cancel, 4 Retry, 5 Ignore, 6 Yes,
// 7 No. Icons 0 information, 1 question, 2 error, 3 warning; button sets 0 OK, 1 OK/Cancel,
// 2 Yes/No, 3 Ok/Cancel/Retry, 4 Ok/Cancel/Ignore.
#include <QString>
#include <deque>

#include "platform/forms/Form.h"

class MesgBoxForm : public forms::Form {
public:
    MesgBoxForm();

    // Shows the box modally and returns the answer, which also stays in result.
    int MessageBox(const QString& Message, int Icon = 0, int style = 0, const QString& Title = {});
    int ShowMessage(const QString& Message, int Icon = 0, int style = 0, const QString& Title = {});

    int result = 0;

    // Test seam: the next boxes are answered with these codes without waiting for a person.
    // The texts of the boxes answered that way are kept in order.
    static void QueueAnswer(int answer);
    static std::deque<int>& QueuedAnswers();
    static QStringList& AnsweredTexts();
};

extern forms::FormRef<MesgBoxForm> MesgBox;
