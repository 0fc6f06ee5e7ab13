#pragma once
// The footer editor "قوائم التذييل": report footers (signature blocks) in the
// upper grid and their signatures in the lower one, a font cell opening the
// font dialog.
#include "framework/screens/VyPG2U.h"

class TKelTailEditF : public TVyPG2F {
    Q_OBJECT
public:
    static const QString ItemsTitle; // the lower title before any footer is current

    explicit TKelTailEditF(QWidget* parent = nullptr);

    void InitScreen() override;
    // Re-opens the signatures of the current footer.
    void OpenTailItems();
    // A click on a font cell of the signatures: the font dialog, then the
    // cell takes the font's text and the row is posted.
    void ChooseFont(const QModelIndex& index);
};
