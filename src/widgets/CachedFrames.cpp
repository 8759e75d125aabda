/*
 * Keeps images of line-edit panels and plain item-view cells so that a repeat is drawn as one
 * image copy instead of through the base style. One shared FrameCacheStyle intercepts
 * PE_PanelLineEdit and CE_ItemViewItem. Each draw checks with plainTarget() that the painter
 * writes a raster image at a whole-pixel offset, finds the plain colour behind the piece, builds a
 * key, and drawKept() reuses the stored image or renders it once through QProxyStyle. A piece that
 * fails any check is drawn by the base style.
 */
#include "widgets/CachedFrames.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>

namespace {

// Everything the panel's look depends on; two panels with equal keys get the same image.
struct FrameKey
{
    QSize size;
    int state;
    int lineWidth;
    int midLineWidth;
    int features;
    int shape;
    int direction;
    qint64 palette;
    QRgb ground;
    int format;
    int hints;

    bool operator==(const FrameKey&) const = default;
};

// Hashes only some of the fields; equality still compares all of them, so keys that differ only in
// the others share a bucket but are never confused.
size_t qHash(const FrameKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.size.width(), k.size.height(), k.state, k.lineWidth, k.palette, k.ground,
                      k.format, k.direction, k.hints);
}

// The plain colour under `w`: the background of the nearest widget that fills its own.
bool groundOf(const QWidget* w, QRgb* ground)
{
    // Walks up from the parent; a style-sheet background is not one colour, so the search gives up
    // there.
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (p->testAttribute(Qt::WA_StyledBackground))
            return false;
        // The first ancestor that paints its own background, or the window itself, decides the
        // colour; a gradient, texture or translucent brush makes the piece uncacheable.
        if (p->autoFillBackground() || p->isWindow()) {
            const QBrush& b = p->palette().brush(p->backgroundRole());
            if (b.style() != Qt::SolidPattern || !b.isOpaque())
                return false;
            *ground = b.color().rgba();
            return true;
        }
    }
    return false;
}

// The cell's text, font, alignment and elision join the frame fields, since each changes the drawn
// pixels.
struct CellKey
{
    QString text;
    QSize size;
    QString font;
    int alignment;
    int elide;
    int features;
    int state;
    int direction;
    qint64 palette;
    QRgb ground;
    int format;
    int hints;

    bool operator==(const CellKey&) const = default;
};

// Hashes text, size, alignment, palette and ground; the other fields count only in the equality
// check.
size_t qHash(const CellKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.text, k.size.width(), k.size.height(), k.alignment, k.palette, k.ground);
}

// The image of what the painter draws on, when drawing there is a plain copy of pixels.
const QImage* plainTarget(QPainter* painter)
{
    QPaintEngine* engine = painter->paintEngine();
    // Only the raster engine drawing into a QImage qualifies; a widget's backing store or a
    // printer falls through.
    if (!engine || engine->type() != QPaintEngine::Raster || engine->paintDevice()->devType() != QInternal::Image)
        return nullptr;
    const auto* target = static_cast<const QImage*>(engine->paintDevice());
    const QTransform t = painter->deviceTransform();
    // A rotation or scale, a fractional offset, a device pixel ratio other than 1, partial opacity
    // or another composition mode would make a copied image differ from drawing in place.
    if (t.type() > QTransform::TxTranslate || t.dx() != qRound(t.dx()) || t.dy() != qRound(t.dy())
        || target->devicePixelRatio() != 1 || painter->opacity() != 1
        || painter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return nullptr;
    return target;
}

// Draws the image kept under `key`, first drawing it with `draw` (given the option's rect moved
// to the image's corner) on the colour the piece stands on, as the style draws it there.
template <typename Key, typename Option, typename Draw>
void drawKept(QHash<Key, QImage>& kept, qsizetype limit, const Key& key, const Option& option,
              QPainter* painter, const QImage& target, QRgb ground, Draw&& draw)
{
    // On a miss the piece is drawn once into an image of the target's format, first filled with
    // the ground colour so anti-aliased edges blend as they would on screen.
    auto it = kept.constFind(key);
    if (it == kept.constEnd()) {
        QImage image(option.rect.size(), target.format());
        image.fill(QColor::fromRgba(ground));
        QPainter p(&image);
        p.setRenderHints(painter->renderHints());
        p.setFont(painter->font());
        Option moved(option);
        // The style draws relative to the option's rect, so the copy is moved to (0, 0) to land
        // inside the image; the result is placed back at the original corner below.
        moved.rect.moveTopLeft(QPoint(0, 0));
        draw(&moved, &p);
        p.end();
        // When full the whole cache is emptied instead of evicting one entry: up to 64 frames or
        // 1024 cells are kept.
        if (kept.size() >= limit)
            kept.clear();
        it = kept.insert(key, image);
    }
    painter->drawImage(option.rect.topLeft(), *it);
}

// Serves every widget given to CachedFrames; its caches are mutable because the QStyle drawing
// calls are const.
class FrameCacheStyle : public QProxyStyle
{
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element != PE_PanelLineEdit || !drawCached(option, painter, widget))
            QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element != CE_ItemViewItem || !drawCachedCell(option, painter, widget))
            QProxyStyle::drawControl(element, option, painter, widget);
    }

private:
    // A plain text cell: no selection, focus, icon, check box or brush of its own, so what it
    // stands on is the grid's base or alternate row colour.
    bool drawCachedCell(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
    {
        const auto* cell = qstyleoption_cast<const QStyleOptionViewItem*>(option);
        const QImage* target = plainTarget(painter);
        if (!cell || !widget || !target || option->rect.isEmpty())
            return false;
        const auto extras = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
        // Check boxes, icons, own backgrounds, selection, focus, hover and disabled cells all go
        // to the base style, since the cached image assumes a bare cell on the view's base colour.
        if ((cell->features & extras) || !cell->icon.isNull() || cell->backgroundBrush.style() != Qt::NoBrush
            || (cell->state & (State_Selected | State_HasFocus | State_MouseOver)) || !(cell->state & State_Enabled))
            return false;
        const QPalette::ColorRole role = (cell->features & QStyleOptionViewItem::Alternate)
            ? QPalette::AlternateBase : QPalette::Base;
        const QBrush& active = cell->palette.brush(QPalette::Active, role);
        // The image is filled from the Active group, so it is used only when the Inactive group
        // has the same solid opaque brush.
        if (active.style() != Qt::SolidPattern || !active.isOpaque()
            || active != cell->palette.brush(QPalette::Inactive, role))
            return false;
        const QRgb ground = active.color().rgba();
        // The text is part of the key, so each distinct value shown in a column is drawn once per
        // size and colour set.
        const CellKey key{cell->text, option->rect.size(), cell->font.key(), int(cell->displayAlignment),
                          int(cell->textElideMode), int(cell->features), int(option->state),
                          int(option->direction), option->palette.cacheKey(), ground, int(target->format()),
                          int(painter->renderHints())};
        drawKept(m_cells, 1024, key, *cell, painter, *target, ground, [&](const QStyleOption* o, QPainter* p) {
            QProxyStyle::drawControl(CE_ItemViewItem, o, p, widget);
        });
        return true;
    }

    bool drawCached(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
    {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        const QImage* target = plainTarget(painter);
        if (!frame || !widget || !target)
            return false;
        QRgb ground = 0;
        // Frames take their ground from the widget's ancestors, unlike cells, which take it from
        // the palette's base roles.
        if (!groundOf(widget, &ground) || option->rect.isEmpty())
            return false;
        const FrameKey key{option->rect.size(), int(option->state), frame->lineWidth, frame->midLineWidth,
                           int(frame->features), int(frame->frameShape), int(option->direction),
                           option->palette.cacheKey(), ground, int(target->format()),
                           int(painter->renderHints())};
        drawKept(m_frames, 64, key, *frame, painter, *target, ground, [&](const QStyleOption* o, QPainter* p) {
            QProxyStyle::drawPrimitive(PE_PanelLineEdit, o, p, widget);
        });
        return true;
    }

    mutable QHash<FrameKey, QImage> m_frames;
    mutable QHash<CellKey, QImage> m_cells;
};

// Every box and grid shares this single instance and its caches.
FrameCacheStyle* style()
{
    // Ends with the application, which a test may make more than once.
    static QPointer<FrameCacheStyle> s;
    // The QPointer turns null when the application deletes the style, so a later application gets
    // a new one.
    if (!s) {
        s = new FrameCacheStyle;
        s->setParent(qApp);
    }
    return s;
}

} // namespace

void CachedFrames::useForCells(QAbstractItemView* grid)
{
    // Replaces the grid's style with the shared one; the application, not the grid, owns it.
    grid->setStyle(style());
}

// Only the listed boxes change style; other boxes in the same window keep the application's style.
void CachedFrames::use(std::initializer_list<QLineEdit*> boxes)
{
    for (QLineEdit* box : boxes)
        box->setStyle(style());
}
