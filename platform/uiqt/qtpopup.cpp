// The desktop pop-up: a frameless window that fades in at the corner of the
// work area (or at the place asked, kept inside the work area), shows a
// caption, an icon, a text and a link, and goes when its window does.
#include "platform/uiqt/qtconvert.h"
#include "platform/uiqt/qtkinds_p.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace uiqt {
namespace {

// Fixed width in pixels; only the height follows the content.
constexpr int kPopupWidth = 320;
// Used when the content gives no positive animation speed.
constexpr int kDefaultFadeMs = 300;

// The bare widget: a caption row with the close button, an icon beside the wrapped text, and a
// link at the lower right. It is shown without activation, so a pop-up does not take the keyboard
// from the window in use. CPopupPeer fills the labels and connects the buttons.
class CPopupWidget : public QWidget {
public:
    CPopupWidget() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setObjectName(QStringLiteral("qbxPopup"));
        setAutoFillBackground(true);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(8, 6, 8, 8);
        auto* top = new QHBoxLayout;
        m_pCaption = new QLabel(this);
        m_pCaption->setObjectName(QStringLiteral("qbxPopupCaption"));
        QFont bold = m_pCaption->font();
        bold.setBold(true);
        m_pCaption->setFont(bold);
        m_pClose = new QToolButton(this);
        m_pClose->setObjectName(QStringLiteral("qbxPopupClose"));
        m_pClose->setText(QStringLiteral("×"));
        m_pClose->setAutoRaise(true);
        // The stretch of 1 gives the caption the spare width and so pushes the close button to the
        // right edge.
        top->addWidget(m_pCaption, 1);
        top->addWidget(m_pClose);
        column->addLayout(top);
        auto* body = new QHBoxLayout;
        m_pIcon = new QLabel(this);
        m_pIcon->setObjectName(QStringLiteral("qbxPopupIcon"));
        m_pText = new QLabel(this);
        m_pText->setObjectName(QStringLiteral("qbxPopupText"));
        m_pText->setWordWrap(true);
        body->addWidget(m_pIcon, 0, Qt::AlignTop);
        body->addWidget(m_pText, 1);
        column->addLayout(body);
        m_pLink = new QLabel(this);
        m_pLink->setObjectName(QStringLiteral("qbxPopupLink"));
        m_pLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        column->addWidget(m_pLink, 0, Qt::AlignRight);
        setFixedWidth(kPopupWidth);
    }

    QLabel* m_pCaption;
    QToolButton* m_pClose;
    QLabel* m_pIcon;
    QLabel* m_pText;
    QLabel* m_pLink;
};

// Passes false for translateInput, so the widget's input does not become window messages; the
// close button and the link call the window directly instead.
class CPopupPeer : public CQtPeer {
public:
    CPopupPeer(CBCGPPopupWindow& popup, CPopupWidget* widget) : CQtPeer(popup, widget, false), m_pPopup(widget)
    {
        // The lambdas keep the handle, not the window's address, and look it up at each click: a
        // window gone by then gives null and the click does nothing.
        HWND handle = popup.GetSafeHwnd();
        QObject::connect(widget->m_pClose, &QToolButton::clicked, widget, [handle] {
            if (auto* window = dynamic_cast<CBCGPPopupWindow*>(CWnd::FromHandlePermanent(handle)))
                window->ClosePopup();
        });
        QObject::connect(widget->m_pLink, &QLabel::linkActivated, widget, [handle] {
            if (auto* window = dynamic_cast<CBCGPPopupWindow*>(CWnd::FromHandlePermanent(handle)))
                window->ClickLink();
        });
        widget->hide();
    }

    // Fills the labels first, then sizes, places and reveals the widget. The order matters,
    // because the place is worked out from the size the content needs.
    void Show(const ui::PopupContent& content)
    {
        if (!m_pPopup)
            return;
        m_bShowing = true;
        // The caption comes from the window's own text, not from the content.
        ShowText();
        QPixmap icon = PixmapOfIcon(content.icon, 32);
        m_pPopup->m_pIcon->setPixmap(icon);
        m_pPopup->m_pIcon->setVisible(!icon.isNull());
        m_pPopup->m_pText->setText(ToQLines(content.text));
        m_pPopup->m_pLink->setVisible(!content.linkText.empty());
        // The label reads this as rich text, so the link text is escaped to keep its ampersands
        // and angle brackets literal. The target is a dummy: the click handler ignores it and
        // calls ClickLink.
        m_pPopup->m_pLink->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(ToQString(content.linkText).toHtmlEscaped()));
        m_pPopup->adjustSize();

        // The work area of the screen the point (or the owner) is on.
        CWnd* owner = CWnd::FromHandlePermanent(content.owner);
        QWidget* ownerWidget = owner ? uiqt::GetWidget(*owner) : nullptr;
        QScreen* screen = ownerWidget && ownerWidget->screen() ? ownerWidget->screen() : QGuiApplication::primaryScreen();
        if (content.position.x != -1 || content.position.y != -1) {
            if (QScreen* at = QGuiApplication::screenAt(QPoint(content.position.x, content.position.y)))
                screen = at;
        }
        // The fixed rectangle stands in when Qt reports no screen at all.
        QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        QSize size = m_pPopup->size();
        // Only -1 in both coordinates means the corner; (-1, 50) is a real point. QRect's right()
        // is left plus width minus 1, hence the + 1: in an area 1920 wide starting at 0, a 320
        // wide pop-up goes to 1919 + 1 - 320 = 1600.
        QPoint place = content.position.x == -1 && content.position.y == -1
                           ? QPoint(area.right() + 1 - size.width(), area.bottom() + 1 - size.height())
                           : QPoint(content.position.x, content.position.y);
        // Kept inside the work area, as the toolkit does.
        place.setX(std::max(area.left(), std::min(place.x(), area.right() + 1 - size.width())));
        // The outer max wins, so a pop-up taller than the area keeps its top in view and overflows
        // below.
        place.setY(std::max(area.top(), std::min(place.y(), area.bottom() + 1 - size.height())));
        m_pPopup->move(place);
        // The window learns the rectangle the widget really got, after clamping.
        if (CWnd* window = GetWindow()) {
            CWnd::CPeerUpdate fromPeer(*window);
            window->MoveWindow(place.x(), place.y(), size.width(), size.height(), FALSE);
        }

        // 255 is opaque, 128 about half.
        const qreal opacity = content.transparency / 255.0;
        // Set before show, so that a fading pop-up does not flash at full opacity first.
        m_pPopup->setWindowOpacity(content.animation ? 0.0 : opacity);
        m_pPopup->show();
        if (content.animation) {
            auto* fade = new QPropertyAnimation(m_pPopup, "windowOpacity", m_pPopup);
            // A speed of 30 gives 300 ms.
            fade->setDuration(content.animationSpeed > 0 ? content.animationSpeed * 10 : kDefaultFadeMs);
            fade->setStartValue(0.0);
            fade->setEndValue(opacity);
            fade->start(QAbstractAnimation::DeleteWhenStopped);
        }
        m_bShowing = false;
    }

protected:
    // Empty because Show alone places the widget; the MoveWindow there must not move it a second
    // time.
    void ShowPlace() override {}
    void ShowText() override
    {
        CWnd* window = GetWindow();
        if (!window || !m_pPopup)
            return;
        m_pPopup->m_pCaption->setText(ToQString(window->GetWindowText()));
    }

private:
    // Reads null once the widget is deleted, which Show and ShowText test before using it.
    QPointer<CPopupWidget> m_pPopup;
};

}  // namespace

std::unique_ptr<CQtPeer> MakePopupPeer(CBCGPPopupWindow& popup)
{
    return std::make_unique<CPopupPeer>(popup, new CPopupWidget);
}

// The way in for other files, since CPopupPeer is local to this one. A window with no peer, or a
// peer of another kind, is left alone.
void ShowPopupContent(CWnd& popup, const ui::PopupContent& content)
{
    if (auto* peer = dynamic_cast<CPopupPeer*>(popup.GetPeer()))
        peer->Show(content);
}

}  // namespace uiqt
