/*
 * Reads back output files through external tools. unzip -p writes one zip member to standard
 * output, pdftotext writes a PDF's text, and the sheet reader parses the unzipped sharedStrings
 * and sheet1 XML. Each tool's standard output is read after waiting up to 30 seconds. A tool that
 * cannot start, or a member that is missing, gives empty bytes.
 */
#include "KelTestDocumentsU.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

namespace {
QByteArray outputOf(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // The output is read whether or not the process finished within the 30000 ms.
    process.waitForFinished(30000);
    return process.readAllStandardOutput();
}
} // namespace

QByteArray KelUnzipped(const QString& file, const QString& member)
{
    return outputOf(QStringLiteral("unzip"), {QStringLiteral("-p"), file, member});
}

QString KelPdfText(const QString& file)
{
    const QByteArray text = outputOf(QStringLiteral("pdftotext"),
                                     {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")});
    // NFKC folds Arabic presentation forms back to their base letters. The expression then strips
    // the LRM and RLM marks and the embedding and override marks U+202A to U+202E.
    QString letters = QString::fromUtf8(text).normalized(QString::NormalizationForm_KC);
    letters.remove(QRegularExpression(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}]")));
    return letters;
}

QMap<QString, TKelSheetCell> KelReadSheet(const QString& file, bool* rightToLeft)
{
    QStringList shared;
    QXmlStreamReader strings(KelUnzipped(file, QStringLiteral("xl/sharedStrings.xml")));
    // Each si element starts a new entry, and every t inside it is appended, so a text split into
    // several runs becomes one string. Its index is the si's position.
    while (!strings.atEnd())
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == QLatin1String("si"))
            shared << QString();
        else if (strings.isStartElement() && strings.name() == QLatin1String("t"))
            shared.last() += strings.readElementText();
    QMap<QString, TKelSheetCell> cells;
    QXmlStreamReader sheet(KelUnzipped(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString current;
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (sheet.name() == QLatin1String("sheetView") && rightToLeft)
            *rightToLeft = sheet.attributes().value(QLatin1String("rightToLeft")) == QLatin1String("1");
        if (sheet.name() == QLatin1String("c")) {
            current = sheet.attributes().value(QLatin1String("r")).toString();
            TKelSheetCell& cell = cells[current];
            cell.type = sheet.attributes().value(QLatin1String("t")).toString();
            // A c element with no t attribute is numeric.
            if (cell.type.isEmpty())
                cell.type = QStringLiteral("n");
            cell.style = sheet.attributes().value(QLatin1String("s")).toInt();
        } else if (sheet.name() == QLatin1String("v")) {
            // current holds the reference of the last c element, so its v and f children land in
            // that cell.
            TKelSheetCell& cell = cells[current];
            cell.value = sheet.readElementText();
            // A shared text's value is an index into shared; an index out of range gives an empty
            // string.
            if (cell.type == QLatin1String("s"))
                cell.value = shared.value(cell.value.toInt());
        } else if (sheet.name() == QLatin1String("f")) {
            cells[current].formula = sheet.readElementText();
        }
    }
    return cells;
}
