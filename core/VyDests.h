#pragma once
// Site branding: the customer site a build is made for, its display name and
// the title lines printed at the head of every report.
#include <QString>
#include <QStringList>

enum class TKelSite {
    KelSoft,          // the vendor itself: no titles
    CityArchive,      // titles: country, the site, a department
    NationalArchive,  // titles: country, a ministry, the site
    NoorFoundation,   // titles: -, -, a fixed name
    OwnSite,          // name and titles from the installation's settings
};

class TKelDest {
public:
    TKelDest();

    TKelSite DestId() const { return m_site; }
    // Selects the site: its name (when it has one) and its title lines.
    void setDestId(TKelSite site);

    QString Dest;
    QString DestAdress;

    // The texts of TKelSite::OwnSite, read from the installation's settings
    // so that an organisation brands its installation without a rebuild.
    QString OwnName;
    QStringList OwnTitles;

    int TitleCO() const;
    QString Title(int line) const;          // 1 … 5
    void setTitle(int line, const QString& text);
    QString Title1() const { return Title(1); }
    QString Title2() const { return Title(2); }
    QString Title3() const { return Title(3); }

private:
    QString value(const QString& key) const;
    void setValue(const QString& key, const QString& value);
    void setTitles(const QString& first, const QString& second, const QString& third);

    TKelSite m_site = TKelSite::KelSoft;
    QStringList m_titles;
};
