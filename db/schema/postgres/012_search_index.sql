-- The searchable texts in their search form, kept by a trigger, and indexed
-- by three-character pieces (pg_trgm) so that any part of a word is found
-- without reading every row.  kel_search_text maps the same table as the
-- program's own (db/KelSearchTextU.cpp): translate() removes the characters
-- that have no counterpart (tatweel and the diacritics).
CREATE EXTENSION IF NOT EXISTS pg_trgm;

CREATE FUNCTION {archive}.kel_search_text(t TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT translate(lower(t), 'أإآٱىةؤئ٠١٢٣٤٥٦٧٨٩۰۱۲۳۴۵۶۷۸۹ـًٌٍَُِّْٰٕٖٜٟٓٔٗ٘ٙٚٛٝٞ', 'اااايهوي01234567890123456789')
$$;

ALTER TABLE {archive}.FULLSEARCH_MASTER ADD COLUMN NTEXT TEXT;
UPDATE {archive}.FULLSEARCH_MASTER SET NTEXT = {archive}.kel_search_text(MTEXT);

CREATE FUNCTION {archive}.fullsearch_master_text() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  NEW.NTEXT := {archive}.kel_search_text(NEW.MTEXT);
  RETURN NEW;
END
$$;
CREATE TRIGGER FULLSEARCH_MASTER_TEXT BEFORE INSERT OR UPDATE OF MTEXT ON {archive}.FULLSEARCH_MASTER
  FOR EACH ROW EXECUTE FUNCTION {archive}.fullsearch_master_text();

CREATE INDEX FULLSEARCH_MASTER_NTEXT ON {archive}.FULLSEARCH_MASTER USING gin (NTEXT gin_trgm_ops);
