/*
 * Edits one mark in place. The constructor builds the shared fields (four edges, colour,
 * visibility) and a group of fields for the mark's kind. It works on copies of the colour, font
 * and picture, and only accept writes values back into the referenced mark, so Cancel leaves the
 * mark untouched. The kind group is built once, so only that kind's widgets exist, and accept
 * reads just those. The colour, font and picture choosers change the dialog's copy and refresh
 * their preview through the Show methods.
 */
#include "imaging/annotate/AnnotationsPropertyDialogU.h"

#include "core/KelDialogsU.h"
#include "imaging/formats/GraphicFormatsU.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Five digits, as the rows' coordinates have always been typed.
constexpr int EdgeMinimum = -9999;
constexpr int EdgeMaximum = 99999;
// Bounds both a rectangle's pen width and a line's size, which share one field.
constexpr int WidthMaximum = 999;
const QSize PicturePreview(96, 96);

// Each caption sits at the index of its TLineOrientation code, and BuildLinePage uses that index
// as the radio button's id.
const QStringList OrientationChoices {
    QStringLiteral("افقي من الأعلى"),
    QStringLiteral("شاقولي من اليمين"),
    QStringLiteral("قطري من اليسار وأعلى إلى اليمين والاسفل"),
    QStringLiteral("قطري من اليسار وأسفل إلى اليمين والأعلى"),
};

// This uses a point size for the font chooser and the label preview, unlike the painter, which
// converts points to pixels by zoom.
QFont qtFont(const TMarkFont& font)
{
    QFont qfont(font.Name, font.Size);
    qfont.setBold(font.Bold);
    qfont.setItalic(font.Italic);
    qfont.setUnderline(font.Underline);
    qfont.setStrikeOut(font.StrikeOut);
    return qfont;
}

// The chosen font; the colour is the mark's own and stays.
TMarkFont markFont(const QFont& qfont, const QColor& color)
{
    // The fields follow TMarkFont's order: name, size, colour, bold, italic, underline,
    // strike-out.
    return {qfont.family(),    qfont.pointSize(), color, qfont.bold(), qfont.italic(),
            qfont.underline(), qfont.strikeOut()};
}
} // namespace

TAnnotationsPropertyDialog::TAnnotationsPropertyDialog(TAnnotationMark& mark, QWidget* parent)
    : QDialog(parent), m_mark(mark), m_color(mark.Color), m_font(mark.Font), m_picture(mark.Picture)
{
    setWindowTitle(QStringLiteral("خصائص التعليق"));
    setLayoutDirection(Qt::RightToLeft);

    auto* general = new QFormLayout;
    const QRect& r = mark.Rect;
    m_top = AddEdgeField(*general, QStringLiteral("فوق"), QStringLiteral("TopEdit"), r.top());
    m_left = AddEdgeField(*general, QStringLiteral("يسار"), QStringLiteral("LeftEdit"), r.left());
    // Right and bottom are shown exclusive, as left plus width and top plus height. A Rect at left
    // 10 with width 50 shows right 60, and KelRectFromEdges turns 10 and 60 back into width 50.
    m_right = AddEdgeField(*general, QStringLiteral("يمين"), QStringLiteral("RightEdit"), r.left() + r.width());
    m_bottom = AddEdgeField(*general, QStringLiteral("تحت"), QStringLiteral("BottomEdit"), r.top() + r.height());
    m_colorButton = new QPushButton(this);
    m_colorButton->setObjectName(QStringLiteral("ColorButton"));
    connect(m_colorButton, &QPushButton::clicked, this, &TAnnotationsPropertyDialog::ChooseColor);
    general->addRow(QStringLiteral("اللون"), m_colorButton);
    m_visible = AddCheck(*general, QStringLiteral("مرئي؟"), QStringLiteral("VisibleCheck"), mark.Visible);
    // ShowColor uses m_colorButton, so it runs only once the button exists.
    ShowColor();

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("موافق"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("إلغاء"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("CancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(general);
    // The kind's group box sits between the shared fields and the buttons.
    layout->addWidget(BuildKindPage());
    layout->addWidget(buttons);
}

QSpinBox* TAnnotationsPropertyDialog::AddEdgeField(QFormLayout& form, const QString& caption, const QString& name,
                                                   int value)
{
    auto* field = new QSpinBox(this);
    field->setObjectName(name);
    // The range is set before the value, since a value outside QSpinBox's default range of 0 to 99
    // would otherwise be clamped.
    field->setRange(EdgeMinimum, EdgeMaximum);
    field->setButtonSymbols(QAbstractSpinBox::NoButtons);
    field->setValue(value);
    form.addRow(caption, field);
    return field;
}

QCheckBox* TAnnotationsPropertyDialog::AddCheck(QFormLayout& form, const QString& caption, const QString& name,
                                                bool checked)
{
    auto* check = new QCheckBox(caption, this);
    check->setObjectName(name);
    check->setChecked(checked);
    form.addRow(check);
    return check;
}

QSpinBox* TAnnotationsPropertyDialog::AddWidthField(QFormLayout& form, int value)
{
    auto* field = new QSpinBox(this);
    field->setObjectName(QStringLiteral("WidthEdit"));
    // The range again comes first, so that widths above 99 survive setValue.
    field->setRange(0, WidthMaximum);
    field->setValue(value);
    form.addRow(QStringLiteral("حجم الخط"), field);
    return field;
}

QWidget* TAnnotationsPropertyDialog::BuildKindPage()
{
    auto* page = new QGroupBox(this);
    auto* form = new QFormLayout(page);
    // Each kind creates only its own widgets; the members for other kinds are not created, and
    // accept reads only those of this kind.
    switch (m_mark.Kind) {
    case TMarkKind::Note:
    case TMarkKind::Text:
        BuildTextPage(*form);
        break;
    case TMarkKind::Rectangle:
        BuildRectanglePage(*form);
        break;
    case TMarkKind::Line:
        BuildLinePage(*form);
        break;
    case TMarkKind::Image:
        BuildImagePage(*form);
        break;
    }
    return page;
}

void TAnnotationsPropertyDialog::BuildTextPage(QFormLayout& form)
{
    m_text = new QPlainTextEdit(m_mark.Text, this);
    m_text->setObjectName(QStringLiteral("TextEdit"));
    QTextOption rightToLeft = m_text->document()->defaultTextOption(); // as the mark draws it
    rightToLeft.setTextDirection(Qt::RightToLeft);
    m_text->document()->setDefaultTextOption(rightToLeft);
    form.addRow(QStringLiteral("نص التعليق"), m_text);
    auto* fontButton = new QPushButton(QStringLiteral("الخط"), this);
    fontButton->setObjectName(QStringLiteral("FontButton"));
    connect(fontButton, &QPushButton::clicked, this, &TAnnotationsPropertyDialog::ChooseFont);
    m_fontLabel = new QLabel(this);
    form.addRow(fontButton, m_fontLabel);
    // ShowFont writes to m_fontLabel, so it follows the label's creation.
    ShowFont();
}

void TAnnotationsPropertyDialog::BuildRectanglePage(QFormLayout& form)
{
    // m_width is shared with the line page; only one of the two pages is built for a mark.
    m_width = AddWidthField(form, m_mark.PenWidth);
    m_highlight =
        AddCheck(form, QStringLiteral("تعليم - highlight"), QStringLiteral("HighlightCheck"), m_mark.Highlight);
    m_filled = AddCheck(form, QStringLiteral("ملئ"), QStringLiteral("FilledCheck"), m_mark.Filled);
}

void TAnnotationsPropertyDialog::BuildLinePage(QFormLayout& form)
{
    m_width = AddWidthField(form, m_mark.LineSize);
    m_orientation = new QButtonGroup(this);
    for (int code = 0; code < OrientationChoices.size(); ++code) {
        auto* choice = new QRadioButton(OrientationChoices.at(code), this);
        choice->setObjectName(QStringLiteral("Orientation%1").arg(code));
        // Only the button whose code equals the mark's orientation starts checked, and the group
        // keeps the choices exclusive.
        choice->setChecked(code == int(m_mark.Orientation));
        // The button id is the orientation code, which accept reads back through checkedId.
        m_orientation->addButton(choice, code);
        form.addRow(choice);
    }
}

void TAnnotationsPropertyDialog::BuildImagePage(QFormLayout& form)
{
    m_pictureLabel = new QLabel(this);
    m_pictureLabel->setObjectName(QStringLiteral("PictureLabel"));
    m_pictureLabel->setFixedSize(PicturePreview);
    m_pictureLabel->setFrameShape(QFrame::Box);
    m_pictureLabel->setAlignment(Qt::AlignCenter);
    auto* load = new QPushButton(QStringLiteral("تحميل..."), this);
    load->setObjectName(QStringLiteral("LoadButton"));
    connect(load, &QPushButton::clicked, this, &TAnnotationsPropertyDialog::LoadPicture);
    auto* clear = new QPushButton(QStringLiteral("إفراغ"), this);
    clear->setObjectName(QStringLiteral("ClearButton"));
    // Clearing empties only the dialog's copy; the mark loses its picture only on OK.
    connect(clear, &QPushButton::clicked, this, [this] {
        m_picture = QImage();
        ShowPicture();
    });
    auto* pictureButtons = new QVBoxLayout;
    pictureButtons->addWidget(load);
    pictureButtons->addWidget(clear);
    pictureButtons->addStretch();
    auto* row = new QHBoxLayout;
    row->addWidget(m_pictureLabel);
    row->addLayout(pictureButtons);
    form.addRow(QStringLiteral("الصورة"), row);
    m_transparent = AddCheck(form, QStringLiteral("شفاف"), QStringLiteral("TransparentCheck"), m_mark.Transparent);
    ShowPicture();
}

// ---- choosers

void TAnnotationsPropertyDialog::ChooseColor()
{
    // When the chooser yields no value, the current colour and swatch stay.
    if (const auto chosen = KelDialogs().color(this, m_color, QStringLiteral("اللون"))) {
        m_color = *chosen;
        ShowColor();
    }
}

void TAnnotationsPropertyDialog::ChooseFont()
{
    if (const auto chosen = KelDialogs().font(this, qtFont(m_font), QStringLiteral("الخط"))) {
        // The chooser's result carries no colour, so the mark's font colour is kept.
        m_font = markFont(*chosen, m_font.Color);
        ShowFont();
    }
}

void TAnnotationsPropertyDialog::LoadPicture()
{
    const QString file =
        KelDialogs().openFileName(this, QStringLiteral("الصورة"), QString(),
                                  QStringLiteral("الصور (*.bmp *.jpg *.jpeg *.png *.gif *.tif *.tiff *.ico)"));
    // An empty file name ends here, leaving the current picture in place.
    if (file.isEmpty())
        return;
    m_picture = TGraphicFormats::Instance().LoadFile(file)->ToImage();
    ShowPicture();
}

void TAnnotationsPropertyDialog::ShowColor()
{
    // Shows a 32 by 14 swatch of the chosen colour, with QColor's #rrggbb name as the button text.
    QPixmap swatch(32, 14);
    swatch.fill(m_color);
    m_colorButton->setIcon(swatch);
    m_colorButton->setText(m_color.name());
}

void TAnnotationsPropertyDialog::ShowFont()
{
    m_fontLabel->setText(QStringLiteral("%1 %2").arg(m_font.Name).arg(m_font.Size));
    m_fontLabel->setFont(qtFont(m_font));
}

void TAnnotationsPropertyDialog::ShowPicture()
{
    // The preview is scaled to fit 96 by 96 and keeps its aspect ratio, while m_picture itself
    // keeps its full size.
    m_pictureLabel->setPixmap(m_picture.isNull() ? QPixmap()
                                                 : QPixmap::fromImage(m_picture.scaled(
                                                     PicturePreview, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// ---- OK

void TAnnotationsPropertyDialog::accept()
{
    // Edges typed the wrong way round are swapped by KelRectFromEdges rather than rejected.
    m_mark.Rect = KelRectFromEdges(m_left->value(), m_top->value(), m_right->value(), m_bottom->value());
    m_mark.Color = m_color;
    m_mark.Visible = m_visible->isChecked();
    // Only the fields of the mark's kind are written, matching the group BuildKindPage built; the
    // values of other kinds stay as they were.
    switch (m_mark.Kind) {
    case TMarkKind::Note:
    case TMarkKind::Text:
        m_mark.Text = m_text->toPlainText();
        m_mark.Font = m_font;
        break;
    case TMarkKind::Rectangle:
        m_mark.PenWidth = m_width->value();
        m_mark.Highlight = m_highlight->isChecked();
        m_mark.Filled = m_filled->isChecked();
        break;
    case TMarkKind::Line:
        m_mark.LineSize = m_width->value();
        m_mark.Orientation = TLineOrientation(m_orientation->checkedId());
        break;
    case TMarkKind::Image:
        m_mark.Picture = m_picture;
        m_mark.Transparent = m_transparent->isChecked();
        break;
    }
    // The base accept closes the dialog as Accepted, only after the mark has been written.
    QDialog::accept();
}
