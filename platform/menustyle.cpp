#include "platform/menustyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionMenuItem>
#include <algorithm>

void TMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuItem || item == nullptr ||
        item->checkType != QStyleOptionMenuItem::Exclusive) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The item as if unchecked, so that the column holds no mark of the toolkit's own.
    QStyleOptionMenuItem plain(*item);
    plain.checked = false;
    QProxyStyle::drawControl(element, &plain, painter, widget);
    if (!item->checked) return;

    // The check column as menus lay it out: at least 21 pixels and as wide as the icons.
    const QRect& r = item->rect;
    const int column = std::max({int(r.height() * 0.79), item->maxIconWidth, 21});
    const qreal box = column - 7.0;
    const QRectF mark(r.left() + 7.5, r.center().y() - box / 2 + 1, box, box);
    const bool enabled = item->state & State_Enabled;
    const bool selected = enabled && (item->state & State_Selected);
    QColor colour = item->palette.color(enabled ? QPalette::Active : QPalette::Disabled,
                                        selected ? QPalette::HighlightedText : QPalette::Text);
    QPainterPath tick;
    tick.moveTo(mark.left() + box * 0.15, mark.top() + box * 0.55);
    tick.lineTo(mark.left() + box * 0.4, mark.top() + box * 0.8);
    tick.lineTo(mark.left() + box * 0.85, mark.top() + box * 0.2);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(
        QPen(colour, std::max(1.5, box / 6), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(tick);
    painter->restore();
}

TMenuStyle* TMenuStyle::Instance() {
    // Never deleted: menus may be torn down late, and a style must outlive its widgets.
    static TMenuStyle* style = new TMenuStyle;
    return style;
}
