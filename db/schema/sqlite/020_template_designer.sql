-- Templates are made in the program: each keeps when it was saved, and the
-- screen that lists and designs them is a privilege of the "المشروع" group.
ALTER TABLE T_METADATA ADD COLUMN VYCRT_DAT TIMESTAMP;
CREATE TRIGGER T_METADATA_CREATED AFTER INSERT ON T_METADATA
BEGIN
  UPDATE T_METADATA SET VYCRT_DAT = {now} WHERE ID = NEW.ID;
END;
INSERT INTO {manager}.KEL_PRIVS (ID, NAME, PRNTID, TYP, PROGID) VALUES
  ('TDocTemplatesf', 'قوالب المستندات', 'المشروع', 'PAGE', 'vydms');
