#include "service/AssistView.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/TapGestureRecognizer.h"

namespace {

// The question on the left in bold black, the open/closed arrow near the right end.
const QRectF kTitleFrame(10, 5, 200, 30);
const QColor kTitleColor = Qt::black;
constexpr double kTitleFontSize = 18;
const QRectF kArrowFrame(280, 15, 10, 10);
const QColor kBackgroundColor = Qt::white;

} // namespace

AssistView::AssistView(const QRectF &frame, const QString &title, qint64 section, bool opened,
                       SectionHeaderViewProtocol *delegate)
    : View(frame), m_section(section), m_isOpened(opened), m_delegate(delegate)
{
    m_titleLab = new Label(kTitleFrame);
    m_titleLab->setText(title);
    m_titleLab->setTextColor(kTitleColor);
    m_titleLab->setFont(Font::boldSystemFontOfSize(kTitleFontSize));
    m_titleLab->setBackgroundColor(Qt::transparent);
    addSubview(m_titleLab);

    m_isOpenedBtn = new Button(ButtonType::Custom, kArrowFrame);
    m_isOpenedBtn->setBackgroundImage_forState(Image::imageNamed(QStringLiteral("carat.png")), ControlState::Normal);
    m_isOpenedBtn->setBackgroundImage_forState(Image::imageNamed(QStringLiteral("carat-open.png")),
                                               ControlState::Selected);
    m_isOpenedBtn->setSelected(opened);
    // The whole header is the target, the arrow only shows the state.
    m_isOpenedBtn->setUserInteractionEnabled(false);
    addSubview(m_isOpenedBtn);

    setBackgroundColor(kBackgroundColor);
    auto *tap = new TapGestureRecognizer([this]() { handleTapGesture(); });
    // Nothing under the header needs the touch taken away, and the table around it must
    // see the finger lift, or it takes the next move of the pointer for a drag.
    tap->setCancelsTouchesInView(false);
    addGestureRecognizer(tap);
}

AssistView::~AssistView() = default;

void AssistView::handleTapGesture()
{
    m_isOpenedBtn->setSelected(!m_isOpenedBtn->isSelected());
    SectionHeaderViewProtocol *d = m_delegate.get();
    if (!d)
        return;
    if (m_isOpenedBtn->isSelected())
        d->sectionHeaderView_sectionOpened(this, m_section);
    else
        d->sectionHeaderView_sectionClosed(this, m_section);
}
