#pragma once
// A label with a link look: Active always shows LinkFont, Passive always
// PassiveFont, Auto shows PassiveFont and LinkFont while the mouse is over it.
// It never opens a link: a click runs its click handler.
#include <QLabel>

enum class TLabelType { Auto, Passive, Active };

class TKelURLLabel : public QLabel {
    Q_OBJECT
public:
    explicit TKelURLLabel(const QString& caption = QString(), QWidget* parent = nullptr);

    QFont LinkFont;
    QFont PassiveFont;
    TLabelType LabelType() const { return m_type; }
    void setLabelType(TLabelType type);
    // Call after changing the fonts.
    void ApplyFont();
    bool Hovered() const { return m_hovered; }

Q_SIGNALS:
    void clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TLabelType m_type = TLabelType::Auto;
    bool m_hovered = false;
};
