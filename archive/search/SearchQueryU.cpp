#include "archive/search/SearchQueryU.h"

#include "archive/ArchiveStoreU.h"
#include "db/KelDialectU.h"
#include "db/KelErrorsU.h"
#include "db/KelIdentifierU.h"
#include "db/KelSearchTextU.h"

namespace {
// An empty box asks for nothing: its parameter is NULL.
QVariant patternOrNull(const QString& typed)
{
    return typed.isEmpty() ? QVariant() : QVariant(KelSubstringPattern(typed));
}

// The file name index reads LIKE without an escape character: typed wildcards
// widen what it finds, and the escaped pattern then keeps the exact matches.
QVariant indexPatternOrNull(const QString& typed)
{
    return typed.isEmpty() ? QVariant() : QVariant(QLatin1Char('%') + typed + QLatin1Char('%'));
}

QVariantMap fileSearchParams(const TFileSearch& criteria)
{
    return {{QStringLiteral("project"), criteria.project},
            {QStringLiteral("namepiece"), indexPatternOrNull(criteria.fileName)},
            {QStringLiteral("docname"), patternOrNull(criteria.documentName)},
            {QStringLiteral("docnotes"), patternOrNull(criteria.documentNotes)},
            {QStringLiteral("filename"), patternOrNull(criteria.fileName)},
            {QStringLiteral("filepath"), patternOrNull(criteria.filePath)},
            {QStringLiteral("isfolder"), criteria.isFolder},
            {QStringLiteral("onlob"), criteria.onDatabase}};
}

// The order keeps a missing name as '': never NULL, which no row compares
// greater than.
QString fileOrderText(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// Refuses a template field the template's table does not have; the name then
// stands in the statement, so it must be a plain name as well.
void checkTemplateColumns(TKelConnection& connection, const TDocumentSearch& criteria)
{
    KelCheckIdentifier(criteria.templateTable, QStringLiteral("جدول النموذج"));
    const QStringList columns = KelArchiveStore::tableColumns(connection, criteria.templateTable);
    if (columns.isEmpty())
        throw EKelError(QStringLiteral("جدول النموذج غير موجود: %1").arg(criteria.templateTable));
    for (const auto& field : criteria.fields) {
        KelCheckIdentifier(field.first, QStringLiteral("حقل النموذج"));
        if (!columns.contains(field.first.toUpper()))
            throw EKelError(
                QStringLiteral("الحقل %1 ليس من حقول جدول النموذج %2").arg(field.first, criteria.templateTable));
    }
}
} // namespace

QString KelSubstringPattern(const QString& typed)
{
    return QLatin1Char('%') + TKelDialect::escapeLikeText(typed) + QLatin1Char('%');
}

TSearchStatement KelDocumentSearchStatement(TKelConnection& connection, const TDocumentSearch& criteria)
{
    // Composed here: the template's table and its fields come from the template.
    TSearchStatement out;
    out.params.insert(QStringLiteral("project"), criteria.project);
    QString text =
        QStringLiteral("SELECT D.ID MASTERID, D.NAME MASTERNAME, D.NOTES MASTERNOTES, D.ZSTATUSID MASTERZSTATUSID, "
                       "D.ISDELETED MASTERISDELETED, D.ISACTIVE MASTERISACTIVE, D.VIEWCO MASTERVIEWCO, "
                       "D.ZSECRETID MASTERZSECRETID, D.FILE_CO MASTERFILE_CO");
    QString from = QStringLiteral(" FROM {archive}.VYPROJ_DOCS D");
    QString where = QStringLiteral(" WHERE D.PROJID = :project");
    if (!criteria.templateTable.isEmpty()) {
        checkTemplateColumns(connection, criteria);
        text += QStringLiteral(", T.*");
        from += QStringLiteral(" LEFT OUTER JOIN {archive}.%1 T ON D.ID = T.ID").arg(criteria.templateTable);
        int n = 0;
        for (const auto& field : criteria.fields) {
            const QString param = QStringLiteral("f%1").arg(++n);
            where += QStringLiteral(" AND T.%1 = :%2").arg(field.first, param);
            out.params.insert(param, field.second);
        }
    }
    const QString like = QLatin1Char(' ') + connection.dialect().caseInsensitiveLike() + QLatin1Char(' ');
    if (!criteria.name.isEmpty()) {
        where += QStringLiteral(" AND D.NAME") + like + QStringLiteral(":name") + TKelDialect::likeEscape();
        out.params.insert(QStringLiteral("name"), KelSubstringPattern(criteria.name));
    }
    if (!criteria.notes.isEmpty()) {
        where += QStringLiteral(" AND D.NOTES") + like + QStringLiteral(":notes") + TKelDialect::likeEscape();
        out.params.insert(QStringLiteral("notes"), KelSubstringPattern(criteria.notes));
    }
    out.text = text + from + where + QStringLiteral(" ORDER BY D.ID");
    return out;
}

TSearchStatement KelFileSearchStatement(TKelConnection& connection, const TFileSearch& criteria, int limit,
                                        const TFileSearchKey& after)
{
    TSearchStatement out {connection.statement(QStringLiteral("search.files")), fileSearchParams(criteria)};
    out.params.insert(QStringLiteral("rowlimit"), limit);
    out.params.insert(QStringLiteral("rowcap"), KelFileSearchCountCap);
    out.params.insert(QStringLiteral("afterpath"), fileOrderText(after.path));
    out.params.insert(QStringLiteral("afterdoc"), fileOrderText(after.documentName));
    out.params.insert(QStringLiteral("aftername"), fileOrderText(after.name));
    out.params.insert(QStringLiteral("afterid"), after.id);
    return out;
}

QList<QPair<QString, QString>> KelTemplateFieldTitles(TKelConnection& connection, const QString& templateKey)
{
    QList<QPair<QString, QString>> fields;
    QSqlQuery query =
        connection.run(QStringLiteral("search.template_fields"), {{QStringLiteral("template"), templateKey}});
    while (query.next())
        fields.append({query.value(0).toString(), query.value(1).toString()});
    return fields;
}

namespace {
// GLOB has no escape character: its wildcards stand for themselves inside brackets.
QString globLiteral(const QString& text)
{
    QString out;
    for (const QChar c : text)
        out += c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('[') ? QStringLiteral("[%1]").arg(c)
                                                                                       : QString(c);
    return out;
}
} // namespace

TSearchStatement KelFullSearchStatement(TKelConnection& connection, const QString& typed)
{
    const QString needle = KelSearchText(typed);
    // Each backend's text names the pattern it reads.
    return {connection.statement(QStringLiteral("search.full")),
            {{QStringLiteral("needle"), needle},
             {QStringLiteral("glob"), QLatin1Char('*') + globLiteral(needle) + QLatin1Char('*')},
             {QStringLiteral("like"), KelSubstringPattern(needle)}}};
}

QPair<int, int> KelFindSearchText(const QString& shown, const QString& typed)
{
    const QString needle = KelSearchText(typed);
    if (needle.isEmpty())
        return {0, 0};
    // The search form of each character of `shown`, and where each came from.
    QString form;
    QList<int> origin;
    for (int i = 0; i < shown.size(); ++i) {
        const QString piece = KelSearchText(shown.mid(i, 1));
        form += piece;
        for (int k = 0; k < piece.size(); ++k)
            origin.append(i);
    }
    const int at = int(form.indexOf(needle));
    if (at < 0)
        return {0, 0};
    const int start = origin.at(at);
    int end = origin.at(at + needle.size() - 1) + 1;
    // Marks after the last letter belong to the match too.
    while (end < shown.size() && KelSearchText(shown.mid(end, 1)).isEmpty())
        ++end;
    return {start, end - start};
}

TSearchContext KelSearchContext(const QString& text, const QString& typed, int wordsBefore)
{
    QString shown = text.simplified(); // a recognised page's lines read as one line in a grid cell
    QPair<int, int> match = KelFindSearchText(shown, typed);
    if (match.second == 0)
        return {shown, match};
    int start = match.first;
    for (int words = 0; words <= wordsBefore && start > 0; --start)
        if (shown.at(start - 1) == QLatin1Char(' '))
            ++words;
    if (start <= 0)
        return {shown, match};
    ++start; // the space before the first word shown
    const QString ellipsis = QStringLiteral("… ");
    shown = ellipsis + shown.mid(start);
    match.first += int(ellipsis.size()) - start;
    return {shown, match};
}
