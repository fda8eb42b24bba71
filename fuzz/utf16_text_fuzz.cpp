// Text files read through the file-system layer: UTF-16LE with its byte-order mark, else
// Windows-1252.
#include "FuzzSupport.h"
#include "platform/TextFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzsupport::InputFile input;
    const QString text = platform::ReadAllText(input.path(data, size));
    // What was read is written back the same way and read again unchanged.
    const QByteArray again = QByteArray("\xFF\xFE", 2) + platform::ToUtf16LE(text);
    if (platform::ReadAllText(input.path(reinterpret_cast<const uint8_t*>(again.constData()),
                                         size_t(again.size()))) != text)
        std::abort();
    platform::ToAnsi(text);
    return 0;
}
