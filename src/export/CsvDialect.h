#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// How a csv file separates its fields and writes its decimals. The plain one
// is for programs; the spreadsheet ones start with a UTF-8 byte order mark,
// which LibreOffice and Excel take as the encoding, so the file opens without
// import options: excel for an English locale, excel-ru for a Russian one,
// whose decimal comma leaves the semicolon to separate.
class CsvDialect
{
public:
    enum Kind { Plain, Excel, ExcelRu };

    CsvDialect() = default;
    explicit CsvDialect(Kind kind) : m_kind(kind) {}

    Kind kind() const { return m_kind; }
    char separator() const { return m_kind == ExcelRu ? ';' : ','; }
    char decimalPoint() const { return m_kind == ExcelRu ? ',' : '.'; }
    bool byteOrderMark() const { return m_kind != Plain; }

    // "plain", "excel", "excel-ru".
    static QString name(Kind kind);
    static std::optional<Kind> fromName(const QString &name);
    static QStringList names();

private:
    Kind m_kind = Plain;
};
