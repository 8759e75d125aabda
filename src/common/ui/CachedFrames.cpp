/*
 * Speeds up the painting of line-edit frames. A proxy style, shared by every box passed to
 * CachedFrames::use, draws each PE_PanelLineEdit once into an image and then copies that image.
 * The image is keyed by what changes its pixels: size, state, frame settings, palette, the colour
 * beneath, target format and render hints, so any change draws afresh. The copy is used only for
 * raster painting into a QImage at a whole-pixel offset, ratio 1, full opacity and SourceOver,
 * over an opaque solid ground. In any other case the base style draws as usual.
 */
#include "common/ui/CachedFrames.h"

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

size_t qHash(const FrameKey& k, size_t seed = 0)
{
    // The frame settings, features and shape are left out of the hash; keys differing only there
    // share a bucket and are told apart by operator==.
    return qHashMulti(seed, k.size.width(), k.size.height(), k.state, k.lineWidth, k.palette, k.ground,
                      k.format, k.direction, k.hints);
}

// The plain colour under `w`: the background of the nearest widget that fills its own.
bool groundOf(const QWidget* w, QRgb* ground)
{
    // The walk starts at the parent. A styled background, as style sheets paint it, has no single
    // colour to pre-fill, so caching gives up.
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (p->testAttribute(Qt::WA_StyledBackground))
            return false;
        // The first parent that paints its own background, or the window, decides the ground. A
        // gradient, texture or translucent brush gives up, since no single colour stands under the
        // box.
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

class FrameCacheStyle : public QProxyStyle
{
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element != PE_PanelLineEdit || !drawCached(option, painter, widget))
            QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

private:
    bool drawCached(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
    {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        QPaintEngine* engine = painter->paintEngine();
        if (!frame || !widget || !engine || engine->type() != QPaintEngine::Raster
            || engine->paintDevice()->devType() != QInternal::Image)
            return false;
        const auto* target = static_cast<const QImage*>(engine->paintDevice());
        const QTransform t = painter->deviceTransform();
        // Only a whole-pixel translation puts the copied image on the same pixels the style would
        // hit. Scaling, rotation, fractional offsets, a high-DPI image, reduced opacity or another
        // composition mode would all change the result.
        if (t.type() > QTransform::TxTranslate || t.dx() != qRound(t.dx()) || t.dy() != qRound(t.dy())
            || target->devicePixelRatio() != 1 || painter->opacity() != 1
            || painter->compositionMode() != QPainter::CompositionMode_SourceOver)
            return false;
        QRgb ground = 0;
        if (!groundOf(widget, &ground) || option->rect.isEmpty())
            return false;
        const FrameKey key{option->rect.size(), int(option->state), frame->lineWidth, frame->midLineWidth,
                           int(frame->features), int(frame->frameShape), int(option->direction),
                           option->palette.cacheKey(), ground, int(target->format()),
                           int(painter->renderHints())};
        auto it = m_frames.constFind(key);
        if (it == m_frames.constEnd()) {
            // Drawn once on the colour the box stands on, as the style draws it there.
            QImage image(option->rect.size(), target->format());
            // Filling with the ground first makes antialiased edges blend with the same colour
            // they would meet on the real target.
            image.fill(QColor::fromRgba(ground));
            QPainter p(&image);
            p.setRenderHints(painter->renderHints());
            QStyleOptionFrame moved(*frame);
            // The frame is drawn at the image's origin, and drawImage below puts it back at
            // option->rect's corner.
            moved.rect.moveTopLeft(QPoint(0, 0));
            QProxyStyle::drawPrimitive(PE_PanelLineEdit, &moved, &p, widget);
            p.end();
            // At 64 images the whole cache is dropped, not one entry, which keeps memory bounded
            // in a single step.
            if (m_frames.size() >= 64)
                m_frames.clear();
            it = m_frames.insert(key, image);
        }
        painter->drawImage(option->rect.topLeft(), *it);
        return true;
    }

    mutable QHash<FrameKey, QImage> m_frames;
};

FrameCacheStyle* style()
{
    // Ends with the application, which a test may make more than once.
    static QPointer<FrameCacheStyle> s;
    // The QPointer turns null once the application deletes the style, so a later application gets
    // a new one.
    if (!s) {
        s = new FrameCacheStyle;
        s->setParent(qApp);
    }
    return s;
}

} // namespace

void CachedFrames::use(std::initializer_list<QLineEdit*> boxes)
{
    // Every box shares one style object. setStyle does not take ownership, which is why the style
    // is parented to qApp.
    for (QLineEdit* box : boxes)
        box->setStyle(style());
}
