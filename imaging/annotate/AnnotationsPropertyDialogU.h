#pragma once
// The mark property dialog: a mark's rectangle, colour and visibility, and the values of its kind.
#include "imaging/annotate/AnnotationMarksU.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QFormLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

// Shown through KelDialogs().exec on one mark; OK writes every field back into that mark, Cancel leaves it
// as it was.  Colour, font and picture are chosen through the dialog service.  Right to left, Arabic.
class TAnnotationsPropertyDialog : public QDialog {
    Q_OBJECT

public:
    TAnnotationsPropertyDialog(TAnnotationMark& mark, QWidget* parent = nullptr);

    void accept() override;

private:
    QSpinBox* AddEdgeField(QFormLayout& form, const QString& caption, const QString& name, int value);
    QWidget* BuildKindPage();
    void BuildTextPage(QFormLayout& form);
    void BuildRectanglePage(QFormLayout& form);
    void BuildLinePage(QFormLayout& form);
    void BuildImagePage(QFormLayout& form);
    QSpinBox* AddWidthField(QFormLayout& form, int value);
    QCheckBox* AddCheck(QFormLayout& form, const QString& caption, const QString& name, bool checked);
    void ChooseColor();
    void ChooseFont();
    void LoadPicture();
    void ShowColor();
    void ShowFont();
    void ShowPicture();

    TAnnotationMark& m_mark;
    QColor m_color;
    TMarkFont m_font;
    QImage m_picture;

    QSpinBox* m_top = nullptr;
    QSpinBox* m_left = nullptr;
    QSpinBox* m_right = nullptr;
    QSpinBox* m_bottom = nullptr;
    QPushButton* m_colorButton = nullptr;
    QCheckBox* m_visible = nullptr;
    // the page of the mark's kind
    QPlainTextEdit* m_text = nullptr;
    QLabel* m_fontLabel = nullptr;
    QSpinBox* m_width = nullptr; // a rectangle's border, a line's width
    QCheckBox* m_highlight = nullptr;
    QCheckBox* m_filled = nullptr;
    QButtonGroup* m_orientation = nullptr;
    QLabel* m_pictureLabel = nullptr;
    QCheckBox* m_transparent = nullptr;
};
