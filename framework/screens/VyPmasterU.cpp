/*
 * Lays out the base screen: a right-to-left vertical body with a highlighted title strip on top,
 * and an action list whose bar starts hidden and disabled. PlaceActionBar builds a list's bar and
 * puts it under the strip. Before a page closes, PostPendingEdits posts each child dataset that is
 * in edit or insert without cached updates. It refuses the close at the first failure and shows
 * the error through the application log when there is one.
 */
#include "framework/screens/VyPmasterU.h"

#include "core/KelAppU.h"
#include "core/KelFontsU.h"
#include "core/KelSetU.h"
#include "core/VyLogU.h"
#include "db/KelErrorsU.h"
#include "framework/controls/KelStandardU.h"
#include "framework/actions/KelactionsU.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TVyPmaster::TVyPmaster(QWidget* parent) : QWidget(parent)
{
    setLayoutDirection(Qt::RightToLeft);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_body = new QVBoxLayout(this);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);

    VyFTitle = new TVyPanel(this);
    VyFTitle->setObjectName(QStringLiteral("VyFTitle"));
    VyFTitle->setFixedHeight(31);
    VyFTitle->setAutoFillBackground(true);
    QPalette strip = VyFTitle->palette();
    // The strip takes the palette's highlight colours for its background and text.
    strip.setColor(QPalette::Window, strip.color(QPalette::Highlight));
    strip.setColor(QPalette::WindowText, strip.color(QPalette::HighlightedText));
    VyFTitle->setPalette(strip);
    auto* stripLayout = new QHBoxLayout(VyFTitle);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->setSpacing(0);
    VyTitleImg = new QLabel(VyFTitle);
    VyTitleImg->setObjectName(QStringLiteral("VyTitleImg"));
    VyTitleImg->setFixedSize(32, 31);
    VyTitleText = new QLabel(VyFTitle);
    VyTitleText->setObjectName(QStringLiteral("VyTitleText"));
    QFont font = KelFont(QStringLiteral("Verdana"), 10, true);
    // Setting the pixel size replaces KelFont's point size, so the title is 18 px high.
    font.setPixelSize(18);
    VyTitleText->setFont(font);
    VyTitleText->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    // Right to left: the picture at the reading start, the title after it.
    stripLayout->addWidget(VyTitleImg);
    stripLayout->addWidget(VyTitleText, 1);
    m_body->addWidget(VyFTitle);

    VyRActions = new TKelActionList(this);
    VyRActions->setObjectName(QStringLiteral("VyRActions"));
    VyRActions->setFilterVisible(false);
    VyRActions->KelActionBar.BtnShowCaption = false;
    VyRActions->KelActionBar.Visible = false;
    VyRActions->KelActionBar.Enabled = false;
    VyRActions->KelActionBar.ToolHeight = 28;
    VyRActions->KelActionBar.ShowShortCut = false;
}

void TVyPmaster::CanClosePage(QObject* sender, bool& allowClose)
{
    Q_UNUSED(sender);
    // The page closes only when every pending edit posts.
    allowClose = PostPendingEdits();
}

bool TVyPmaster::PostPendingEdits()
{
    TKelApp* app = KelApp();
    const auto refuse = [app](const QString& message) {
        if (app && app->Log)
            app->Log->ShowError(message, TKelLog::TypeCaption(0));
        return false;
    };
    // findChildren searches all descendants, so datasets made by derived screens, such as VyQ2,
    // are posted too.
    for (TKelSet* set : findChildren<TKelSet*>()) {
        // A set with cached updates is written by its screen's own command.
        const bool editing = set->State() == TKelSetState::Edit || set->State() == TKelSetState::Insert;
        if (!editing || set->KelCachedUpdates())
            continue;
        const int pendingBefore = set->ChangeCount();
        try {
            set->Post();
        } catch (const EKelAbort&) {
            return false; // a refusal that has already spoken for itself
        } catch (const EKelError& error) {
            return refuse(error.message());
        }
        // A Post that returns normally can still count as failed: a rise in ChangeCount or a
        // message left in PendingError refuses the close. Without an application the message is
        // empty.
        if (set->ChangeCount() > pendingBefore || (app && !app->PendingError.isEmpty())) {
            const QString message = app ? app->PendingError : QString();
            // PendingError is cleared so the next close attempt does not fail on the same error
            // again.
            if (app)
                app->PendingError.clear();
            return refuse(message);
        }
    }
    return true;
}

void TVyPmaster::ShowTitle()
{
    // Five spaces set the title text apart from the picture before it.
    VyTitleText->setText(QStringLiteral("     ") + Title);
}

void TVyPmaster::PlaceActionBar(TKelActionList& list)
{
    list.BuildBar();
    // Only a bar whose parent is this screen is moved, and a null bar is skipped. Each bar goes
    // right after the strip, so a bar placed later sits above one placed earlier.
    if (QWidget* bar = list.BarPanel(); bar && bar->parentWidget() == this)
        m_body->insertWidget(m_body->indexOf(VyFTitle) + 1, bar);
}
