/*
 * Implements the session's database object. Connect opens Connection and checks the schema before
 * it records the account; the login path then uses LoadUser, CheckPassword and AfterLogin on that
 * same connection. Every statement goes through Connection, most by catalogue key through run.
 * Privileges is built by AfterLogin and dropped by Disconnect and the destructor, and HasPrivilege
 * reads only it. The constructor makes Connection the process default.
 */
#include "core/kelDbU.h"

#include "core/KelPasswordU.h"
#include "db/KelErrorsU.h"
#include "db/KelTextLimitsU.h"
#include "db/KelSchemaU.h"
#include "db/KelSequencesU.h"

#include <QSqlRecord>

namespace {
// The text the user table stores for a true flag; LoadUser compares the lock and expiry columns
// against it.
const QString yes = QStringLiteral("نعم");

// Null gives an invalid QDateTime. Text in the form "YYYY-MM-DD hh:mm:ss" has the space at index
// 10 turned into 'T' so Qt::ISODate accepts it; any other value converts through QVariant.
QDateTime asDateTime(const QVariant& value)
{
    if (value.isNull())
        return QDateTime();
    if (value.typeId() == QMetaType::QString) {
        QString text = value.toString();
        if (text.size() > 10 && text.at(10) == QLatin1Char(' '))
            text[10] = QLatin1Char('T');
        return QDateTime::fromString(text, Qt::ISODate);
    }
    return value.toDateTime();
}
} // namespace

TKelDB::TKelDB(TKelAppData& config, TKelUser& user) : m_config(config), m_user(user)
{
    TKelConnection::setProcessDefault(&Connection);
}

TKelDB::~TKelDB()
{
    Privileges.reset();
}

bool TKelDB::Connect(const QString& user, const QString& password, const QString& service)
{
    // Returning before anything changes keeps a second Connect from replacing the live session.
    if (Connected())
        return false;
    const TKelServiceAddress address = TKelServiceAddress::parse(service);
    TKelSchemaNames names;
    // A configured manager user replaces the default manager name; the names are set before open
    // so statements are rendered with them.
    if (!m_config.Dbmgruser().isEmpty())
        names.manager = m_config.Dbmgruser();
    Connection.setNames(names);
    // An account the service names is used as given; the configured one
    // (with its password) only when the service names none.
    const QString namedUser = address.namedUser();
    const QString account = namedUser.isEmpty() ? user : namedUser;
    try {
        // When the service names its own account, user and password go in empty: open sets them
        // only when non-empty, so the address's own parameters stand.
        Connection.open(address, namedUser.isEmpty() ? user : QString(), namedUser.isEmpty() ? password : QString());
    } catch (const EKelDBError& error) {
        // The driver's text is kept, with the sentence naming backend and account put before it.
        throw EKelDBError(ConnectFailure(address.backend, account) + error.message());
    }
    try {
        // A refused schema closes the connection, so Connected() stays false and a later Connect
        // can try again; the exception goes on to the caller.
        requireProgramSchema();
    } catch (...) {
        Connection.close();
        throw;
    }
    // The account is stored only after success. ConnPassword stays empty when the service carries
    // its own account, and m_service keeps the full text for OpenAlike.
    ConnUser = account;
    ConnPassword = namedUser.isEmpty() ? password : QString();
    ConnService = TKelServiceAddress::withoutPassword(service);
    m_service = service;
    return true;
}

void TKelDB::OpenAlike(TKelConnection& other) const
{
    const TKelServiceAddress address = TKelServiceAddress::parse(m_service);
    other.setNames(Connection.names());
    // m_service, not ConnService, is parsed, so whatever the full service text carries is used
    // again; the application user is copied so both sessions report the same user.
    other.open(address, address.namedUser().isEmpty() ? ConnUser : QString(), ConnPassword);
    other.setApplicationUser(Connection.applicationUser());
}

QString TKelDB::ConnectFailure(TKelBackend backend, const QString& account)
{
    // An account "kel" gives the server sentence with «kel» in it; an empty account gives the one
    // without.
    if (backend == TKelBackend::SQLite)
        return QStringLiteral("تعذر فتح قاعدة البيانات: ");
    if (account.isEmpty())
        return QStringLiteral("تعذر الاتصال بخادم قاعدة البيانات: ");
    return QStringLiteral("تعذر الاتصال بخادم قاعدة البيانات بالحساب «%1»: ").arg(account);
}

void TKelDB::requireProgramSchema()
{
    // Only the embedded database is created or upgraded here; a server database passes only when
    // Current, and any state other than Current, Empty or Older is handed to upgrade.
    if (Connection.dialect().backend() == TKelBackend::SQLite) {
        TKelSchema::upgrade(Connection);
        return;
    }
    switch (TKelSchema::inspect(Connection)) {
    case TKelSchema::State::Current:
        return;
    case TKelSchema::State::Empty:
    case TKelSchema::State::Older:
        throw EKelSchemaError(QStringLiteral("قاعدة البيانات تحتاج إلى تهيئة أو تحديث: يشغّل مدير النظام الأمر vydms --init-db"));
    default:
        TKelSchema::upgrade(Connection); // refuses with its own message
    }
}

void TKelDB::Disconnect()
{
    // Privileges goes first so it never outlives the connection it reads through.
    Privileges.reset();
    Connection.close();
}

QString TKelDB::ConnectText() const
{
    // ConnUser "kel" and ConnService "local" give "kel@local".
    return ConnUser + QLatin1Char('@') + ConnService;
}

void TKelDB::Execute(const QString& text, const QVariantList& values)
{
    Connection.exec(text, values);
}

QString TKelDB::NextId()
{
    return QString::number(KelNextKey(Connection));
}

QString TKelDB::NextManagerId()
{
    return QString::number(KelNextManagerKey(Connection));
}

QString TKelDB::NextValue(const QString& sequence)
{
    return QString::number(KelNextSequenceValue(Connection, sequence));
}

QDateTime TKelDB::ServerDate()
{
    QSqlQuery query = Connection.run(QStringLiteral("session.server_date"));
    // No row gives an invalid QDateTime.
    return query.next() ? asDateTime(query.value(0)) : QDateTime();
}

bool TKelDB::LoadUser(const QString& name)
{
    // The name is checked against the USRNAME column of UserTable before it reaches the query.
    KelTextLimits::checkColumn(Connection, UserTable, QStringLiteral("USRNAME"), name, QStringLiteral("اسم المستخدم"));
    QSqlQuery query = Connection.run(QStringLiteral("login.load_user"), {{QStringLiteral("name"), name}});
    if (!query.next())
        return false;
    const QSqlRecord row = query.record();
    // The lock column's name comes from the configuration, the others are fixed; a null expiry
    // date becomes an invalid date.
    m_user.Locked = row.value(m_config.ISLOCKEDFld).toString() == yes;
    m_user.StoredPassword = row.value(QStringLiteral("PWD")).toString();
    m_user.LastPwdChange = asDateTime(row.value(QStringLiteral("LAST_PWD_CHANGE")));
    m_user.LastLogin = asDateTime(row.value(QStringLiteral("LastLogin")));
    m_user.ExpireDate = asDateTime(row.value(QStringLiteral("EXPIRE_DATE"))).date();
    m_user.Expired = row.value(QStringLiteral("Is_EXPIRED")).toString() == yes;
    return true;
}

bool TKelDB::CheckPassword(const QString& name, const QString& typed)
{
    // The rehash happens only after a match, and only when the stored value is not already a hash;
    // m_user is updated as well as the row.
    if (!KelPassword::matches(m_user.StoredPassword, typed))
        return false;
    if (!KelPassword::isHash(m_user.StoredPassword)) {
        m_user.StoredPassword = KelPassword::hash(typed);
        Connection.run(QStringLiteral("login.rehash_password"),
                       {{QStringLiteral("pwd"), m_user.StoredPassword}, {QStringLiteral("name"), name}});
    }
    return true;
}

void TKelDB::AfterLogin(const QString& name)
{
    // The application user is set first so set_last_login and the privilege query run with it; any
    // earlier privilege set is replaced.
    Connection.setApplicationUser(name);
    Connection.run(QStringLiteral("login.set_last_login"), {{QStringLiteral("name"), name}});
    Privileges = std::make_unique<TKelSet>();
    Privileges->setKelServerDB(&Connection);
    Privileges->setCommandText(Connection.catalogue().text(QStringLiteral("login.privileges")));
    Privileges->Params = {{QStringLiteral("name"), name}};
    Privileges->Open();
}

QString TKelDB::ChangePassword(const QString& name, const QString& newPassword, const QString& oldPassword)
{
    // The stored password is read afresh rather than from m_user; a missing user and a wrong old
    // password both give BAD_OPASS.
    QSqlQuery query = Connection.run(QStringLiteral("login.load_user"), {{QStringLiteral("name"), name}});
    if (!query.next() || !KelPassword::matches(query.value(QStringLiteral("PWD")).toString(), oldPassword))
        return QStringLiteral("BAD_OPASS");
    Connection.run(QStringLiteral("login.change_password"),
                   {{QStringLiteral("pwd"), KelPassword::hash(newPassword)}, {QStringLiteral("name"), name}});
    return QStringLiteral("OK");
}

bool TKelDB::SetPassword(const QString& name, const QString& newPassword)
{
    QSqlQuery query = Connection.run(QStringLiteral("login.change_password"),
                                     {{QStringLiteral("pwd"), KelPassword::hash(newPassword)}, {QStringLiteral("name"), name}});
    // No row with that name affects zero rows, so false.
    return query.numRowsAffected() > 0;
}

void TKelDB::IncBadLogins(const QString& name)
{
    Connection.run(QStringLiteral("login.inc_bad_logins"), {{QStringLiteral("name"), name}});
}

bool TKelDB::HasPrivilege(const QString& key) const
{
    // A failure to read the rows denies: the screen stays hidden.
    try {
        // Before AfterLogin or after Disconnect there is no set, so false; otherwise each row's ID
        // is compared as text in turn.
        if (!Privileges || !Privileges->Active())
            return false;
        const int id = Privileges->FieldIndex(QStringLiteral("ID"));
        for (int row = 0; row < Privileges->RecordCount(); ++row) {
            if (Privileges->RowValue(row, id).toString() == key)
                return true;
        }
    } catch (const EKelError&) {
    }
    return false;
}

void TKelDB::ListServices(QStringList& list)
{
    // The embedded service always comes first. ServiceFiles is rebuilt on each call and keeps only
    // files with at least one section, while `list` is appended to, not cleared.
    list << QString::fromLatin1(TKelServiceAddress::LocalService);
    ServiceFiles.clear();
    for (const QString& file : KelServiceFiles::candidateFiles()) {
        const QStringList sections = KelServiceFiles::sectionsOf(file);
        if (!sections.isEmpty())
            ServiceFiles << file;
        list << sections;
    }
}

bool TKelDB::SortDataSet(TKelSet* dataset, const QString& field, const QString& direction)
{
    // A null dataset gives false; `direction` passes true only for "UP".
    return dataset && dataset->SortBy(field, direction == QLatin1String("UP"));
}
