#pragma once
// The numbered message texts, the wizard error-code mapping and the one looked-up hover note.
#include <QString>

// The text of a message number (1 to 1011); "" for a number without text.
QString GetMessageText(int number);
// Maps a wizard error code to a message and shows it in the message box.
void KXwinError(short code);
// The hover note of a control named "Window.control" (any case); "" when there is none.
QString GetToolTipText(const QString& qualifiedName);
