#pragma once
// One user and the user's roles: a new user (opened with "MGR") or an
// existing one by name, whose name then cannot change.  The administrator
// also sets, and resets, the user's password here (typed twice, never shown)
// and locks or unlocks the account.
#include "framework/lookup/KelLookUpU.h"
#include "framework/screens/VyPMainU.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class TDoxDBGrid;
class TKelAction;
class TKelActionList;
class TKelDBEdit;

class TKel_UserEF : public TVyPmain {
    Q_OBJECT
public:
    explicit TKel_UserEF(QWidget* parent = nullptr);

    // The parameter of the menu's entry: a new user.
    static const QString NewUserParam;
    static QString TitleFor(const QString& param);
    // A user is saved only with a name.
    static const QString NameMissing;

    QComboBox* PrefixBox = nullptr;
    TKelDBEdit* UName = nullptr;
    TKelDBEdit* NoteEdit = nullptr;
    QCheckBox* LockedBox = nullptr;
    QLineEdit* Pass1 = nullptr;
    QLineEdit* Pass2 = nullptr;
    TDoxDBGrid* VyGrid2 = nullptr;
    TKelSet* VyQ2 = nullptr;
    TKelActionList* VyRActions2 = nullptr;
    TKelAction* SaveAction = nullptr;
    TKelLookUp RoleLookup;

    void InitScreen() override;
    void PrepareScreenWith(const QString& param) override;
    void OpenDataWith(const QString& param) override;
    void CanClosePage(QObject* sender, bool& allowClose) override;

    // Posts the user row, then the roles, then stores a typed password's
    // hash.  Throws EKelError when the two passwords differ or the name is empty.
    void Save();

private:
    void buildUserPart();
    void buildRolesPart();
    void showFlags();
    void storePrefix(const QString& prefix);
    void storeLocked(bool locked);
    void fillNewUser(TKelSet& user);
    void fillNewGrant(TKelSet& grant);
    void openRoles();
};
