-- The privilege catalogue: one row per menu group (its key is its caption)
-- and per screen its menus open (its key is the screen's class name); one
-- line per menu group and its screens.
INSERT INTO {manager}.KEL_PRIVS (ID, NAME, PRNTID, TYP, PROGID) VALUES
  ('إبدأ', 'إبدأ', NULL, 'MENU', 'vydms'), ('TKelTailEditF', 'إعدادات تذييل التقارير', 'إبدأ', 'PAGE', 'vydms'), ('TKelDbExpF', 'نسخ احتياطي', 'إبدأ', 'PAGE', 'vydms'), ('TKelExpQF', 'استعلام النسخ الاحتياطي', 'إبدأ', 'PAGE', 'vydms'), ('TVyAbout', 'حول البرنامج', 'إبدأ', 'PAGE', 'vydms'),
  ('مستخدم', 'مستخدم', NULL, 'MENU', 'vydms'), ('TKelChPassF', 'تغيير كلمة المرور', 'مستخدم', 'PAGE', 'vydms'), ('TKel_UserEF', 'مستخدم جديد', 'مستخدم', 'PAGE', 'vydms'), ('TUSER_ROLEF', 'استعلام المستخدمين والأدوار', 'مستخدم', 'PAGE', 'vydms'), ('TUSERSF', 'استعلام المستخدمين وأدوارهم', 'مستخدم', 'PAGE', 'vydms'), ('TRolePrivsF', 'الأدوار والصلاحيات', 'مستخدم', 'PAGE', 'vydms'),
  ('المشروع', 'المشروع', NULL, 'MENU', 'vydms'), ('Tzprojectdocsf', '  المشروع', 'المشروع', 'PAGE', 'vydms'),
  ('البحث', 'البحث', NULL, 'MENU', 'vydms'), ('TFSearchDocs', '  البحث عن المستندات', 'البحث', 'PAGE', 'vydms'), ('TFSearchFolders', '  البحث عن الملفات', 'البحث', 'PAGE', 'vydms'), ('TFSearchFull', '  البحث العــــــام', 'البحث', 'PAGE', 'vydms'),
  ('البريد الإلكتروني', 'البريد الإلكتروني', NULL, 'MENU', 'vydms'), ('TmailBoxf', 'البريد الإلكتروني', 'البريد الإلكتروني', 'PAGE', 'vydms');
