#pragma once

namespace zarvum {

// The two ways an import answered "Yes" to "Выполнить докачку ..." continues a
// file the ledger knows; one setting (CheckTipNumber) for both logs.
enum class ResumeMethod {
    Offset, // "Запоминать номер строки": after the furthest byte offset read of the file
    Time, // "Найти строку по дате и времени": after the last stored line, by instant and count in its second
};

} // namespace zarvum
