/*
 * Configuration for the application object, which reads it for the registry root, the program
 * name, the default login user, the version and the database credentials. The named accessors pair
 * a getter and a setter with one fixed key, so callers never spell keys themselves. Several getter
 * names differ from the keys they read, so searching `Text` by accessor name can miss. Values read
 * back from `Text` come out as strings, and the version accessors convert through `intValue`.
 */
#pragma once
// The program's configuration.  Most settings are "key=value" lines of one
// list (`Text`); a key matches without regard to letter case and assigning a
// missing key appends its line.  The rest are plain members.
#include <QString>
#include <QStringList>

// The key accessors and `lineOf` go through `Text` on every call, so changes made directly to
// `Text` show up at once.
class TKelAppData {
public:
    TKelAppData();

    // Public and ordered: when two lines share a name, only the first one counts.
    QStringList Text;

    QString value(const QString& key) const;
    void setValue(const QString& key, const QString& value);
    int intValue(const QString& key) const;
    void setIntValue(const QString& key, int value);

    QString DbUserName() const { return value(QStringLiteral("DbUserName")); }
    void setDbUserName(const QString& v) { setValue(QStringLiteral("DbUserName"), v); }
    QString DBPasswd() const { return value(QStringLiteral("DBPasswd")); }
    void setDBPasswd(const QString& v) { setValue(QStringLiteral("DBPasswd"), v); }
    // Reads and writes the line keyed "mgruser", not "Dbmgruser".
    QString Dbmgruser() const { return value(QStringLiteral("mgruser")); }
    void setDbmgruser(const QString& v) { setValue(QStringLiteral("mgruser"), v); }
    QString ProgID() const { return value(QStringLiteral("ProgID")); }
    void setProgID(const QString& v) { setValue(QStringLiteral("ProgID"), v); }
    QString ProgName() const { return value(QStringLiteral("ProgName")); }
    void setProgName(const QString& v) { setValue(QStringLiteral("ProgName"), v); }
    // Reads and writes the line keyed "ExpUsers", not "ExpOpts".
    QString ExpOpts() const { return value(QStringLiteral("ExpUsers")); }
    void setExpOpts(const QString& v) { setValue(QStringLiteral("ExpUsers"), v); }
    QString ExpPrefix() const { return value(QStringLiteral("ExpPrefix")); }
    void setExpPrefix(const QString& v) { setValue(QStringLiteral("ExpPrefix"), v); }
    // Keyed "ProgDefaultUser"; the login dialog falls back to it when no user name is stored.
    QString ArDefUser() const { return value(QStringLiteral("ProgDefaultUser")); }
    void setArDefUser(const QString& v) { setValue(QStringLiteral("ProgDefaultUser"), v); }
    QString RegRoot() const { return value(QStringLiteral("RegRoot")); }
    void setRegRoot(const QString& v) { setValue(QStringLiteral("RegRoot"), v); }
    QString StartYY() const { return value(QStringLiteral("StartYY")); }
    void setStartYY(const QString& v) { setValue(QStringLiteral("StartYY"), v); }
    QString DatYY() const { return value(QStringLiteral("DatYY")); }
    void setDatYY(const QString& v) { setValue(QStringLiteral("DatYY"), v); }
    // A missing or non-numeric line reads as 0, so the version text then shows "0" in that place.
    int VersionMajor() const { return intValue(QStringLiteral("VersionMajor")); }
    void setVersionMajor(int v) { setIntValue(QStringLiteral("VersionMajor"), v); }
    int VersionMinor() const { return intValue(QStringLiteral("VersionMinor")); }
    void setVersionMinor(int v) { setIntValue(QStringLiteral("VersionMinor"), v); }
    int VersionBuild() const { return intValue(QStringLiteral("VersionBuild")); }
    void setVersionBuild(int v) { setIntValue(QStringLiteral("VersionBuild"), v); }
    QString KrRights() const { return value(QStringLiteral("KrRights")); }
    void setKrRights(const QString& v) { setValue(QStringLiteral("KrRights"), v); }

    // These members live outside `Text`: `value` and `setValue` never see them, and lines in
    // `Text` never change them.
    QString ISLOCKEDFld = QStringLiteral("LOCKD");
    bool StartTree = true;
    bool StartAbout = true;
    bool Tail = true;
    bool OraBackup = true;
    bool StartChPass = true;
    bool UserAdmin = false;

private:
    // Private: callers reach lines only through the key accessors or through `Text` itself.
    qsizetype lineOf(const QString& key) const;
};
