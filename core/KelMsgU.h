#pragma once
// The framework's fixed texts of the login and password operations.
#include <QString>

struct TKelMSG {
    const QString MsgPasswordChanged = QStringLiteral("تم تغيير كلمة المرور");
    const QString MsgAccountLocked = QStringLiteral("الحساب مقفل..راجع مدير النظام");
    const QString MsgWrongPassword = QStringLiteral("كلمة المرور غير صحيحة");
    const QString MsgNoSuchUser = QStringLiteral("مستخدم غير موجود");
    const QString MsgOldPasswordWrong = QStringLiteral("كلمة المرور السابقة غير صحيحة ");
    const QString MsgPasswordsDiffer = QStringLiteral("كلمتي المرور غير متطابقتين");
    // An empty password never logs in, so none is stored.
    const QString MsgPasswordEmpty = QStringLiteral("كلمة المرور لا يمكن أن تكون فارغة");
};
