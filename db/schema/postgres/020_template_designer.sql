-- Templates are made in the program: each keeps when it was saved, and the
-- screen that lists and designs them is a privilege of the "المشروع" group.
ALTER TABLE {archive}.T_METADATA ADD COLUMN VYCRT_DAT TIMESTAMP(0) DEFAULT {now};
INSERT INTO {manager}.KEL_PRIVS (ID, NAME, PRNTID, TYP, PROGID) VALUES
  ('TDocTemplatesf', 'قوالب المستندات', 'المشروع', 'PAGE', 'vydms');
