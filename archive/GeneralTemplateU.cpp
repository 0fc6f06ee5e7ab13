/*
 * Supplies the general template's definition as JSON and installs it at the top of the project
 * tree when no template is there.
 */
#include "archive/GeneralTemplateU.h"

#include "archive/ArchiveStoreU.h"
#include "archive/TemplateInstallerU.h"

QString KelGeneralTemplateText()
{
    // A form bound to table TPL_GENERAL, then five controls, each bound to one column by BindTo.
    return QStringLiteral(R"({
  "ctrls": [
    {"CtrlType": "form", "Properties": {"Caption": "مستند عام", "TableName": "TPL_GENERAL", "Label": "بيانات المستند"}},
    {"CtrlType": "singlelinetext", "Properties": {"Label": "الرقم", "BindTo": "DOC_NO"}},
    {"CtrlType": "date", "Properties": {"Label": "التاريخ", "BindTo": "DOC_DATE"}},
    {"CtrlType": "singlelinetext", "Properties": {"Label": "المرسل", "BindTo": "SENDER"}},
    {"CtrlType": "singlelinetext", "Properties": {"Label": "الموضوع", "BindTo": "SUBJECT"}},
    {"CtrlType": "singlelinetext", "Properties": {"Label": "ملاحظات", "BindTo": "REMARKS"}}
  ]
})");
}

bool KelInstallGeneralTemplate(TKelConnection& connection)
{
    // Any top-level template counts, not only this one, so a second call neither duplicates nor
    // replaces anything.
    if (KelArchiveStore::hasTopLevelTemplate(connection))
        return false;
    TKelTemplateInstaller(connection).install(TKelTemplateDefinition::parse(KelGeneralTemplateText()),
                                              QString::fromLatin1(TKelTemplateInstaller::TopLevel));
    return true;
}
