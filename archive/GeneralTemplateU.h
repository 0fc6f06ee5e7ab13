#pragma once
// The general document template every new archive carries at the top of the
// project tree, so that "جديد" works from the first project on: number,
// date, sender, subject and notes.
#include "db/KelConnectionU.h"

// Its definition text.
QString KelGeneralTemplateText();
// Installs it at the top level unless a template is there already; true
// when it was installed.  Throws EKelError.
bool KelInstallGeneralTemplate(TKelConnection& connection);
