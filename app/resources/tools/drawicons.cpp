// Draws the application's pictures into a folder:  draw-icons OUTDIR
// (cmake --build build --target draw-icons builds it).
// The PNGs are committed; run this again only to change them. The QR code of
// the manual is made separately (see the README).
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

// Every picture starts from a premultiplied ARGB image filled with fill; with the default
// transparent fill, anything the painter does not cover stays see-through in the saved PNG.
QImage canvas(int w, int h, QColor fill = Qt::transparent)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(fill);
    return img;
}

// Called by each drawing function right after its QPainter is made, so edges and text are smoothed
// the same way in every picture.
void begin(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
}

// A 280 by 270 picture of the instrument: the cable and microphone at the top right, then the
// body, a red band with the model name, a display with a sample reading, three keys and a clip.
// Each block paints over the ones before it, so the order of the blocks is the stacking order.
QImage dosimeter()
{
    QImage img = canvas(280, 270);
    QPainter p(&img);
    begin(p);
    // cable and microphone
    QPainterPath cable;
    cable.moveTo(140, 62);
    cable.cubicTo(140, 40, 200, 44, 205, 20);
    // The round cap keeps the thick cable from looking cut off where it ends at the body and at
    // the microphone.
    p.setPen(QPen(QColor(60, 60, 60), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(cable);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 90, 90));
    p.drawRoundedRect(QRectF(196, 4, 20, 26), 8, 8);
    p.setBrush(QColor(40, 40, 40));
    p.drawEllipse(QRectF(194, 0, 24, 12));
    // body
    QLinearGradient body(0, 60, 0, 262);
    body.setColorAt(0, QColor(88, 92, 98));
    body.setColorAt(1, QColor(44, 46, 50));
    p.setBrush(body);
    p.setPen(QPen(QColor(20, 20, 20), 2));
    p.drawRoundedRect(QRectF(62, 60, 156, 202), 22, 22);
    // red band with the model
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 0, 0));
    // The band spans x 63 to 217, inside the body's x 62 to 218, so it does not paint over the
    // body's 2-pixel outline at the sides.
    p.drawRect(QRectF(63, 78, 154, 22));
    p.setPen(Qt::white);
    QFont f(QStringLiteral("Liberation Sans"), 11, QFont::Bold);
    p.setFont(f);
    p.drawText(QRectF(63, 78, 154, 22), Qt::AlignCenter, QStringLiteral("NVX-2200"));
    // display
    p.setPen(QPen(QColor(15, 15, 15), 2));
    p.setBrush(QColor(170, 205, 160));
    p.drawRoundedRect(QRectF(80, 112, 120, 62), 6, 6);
    p.setPen(QColor(20, 40, 20));
    p.setFont(QFont(QStringLiteral("Liberation Mono"), 20, QFont::Bold));
    p.drawText(QRectF(80, 114, 120, 36), Qt::AlignCenter, QStringLiteral("85.3"));
    p.setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    p.drawText(QRectF(86, 148, 108, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("dB(A)  Leq"));
    // This uses the same rectangle as the line before, aligned right instead of left, so the two
    // labels share one line at opposite ends.
    p.drawText(QRectF(86, 148, 108, 22), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("D 42%"));
    // keys
    p.setPen(QPen(QColor(15, 15, 15), 1.5));
    const QColor keys[3] = {QColor(32, 152, 32), QColor(200, 200, 200), QColor(230, 0, 0)};
    // The keys start at x = 88, 128 and 168: 40 apart and 24 wide, which leaves gaps of 16.
    for (int i = 0; i < 3; ++i) {
        p.setBrush(keys[i]);
        p.drawEllipse(QRectF(88 + i * 40, 192, 24, 24));
    }
    // clip
    p.setBrush(QColor(30, 30, 30));
    p.drawRoundedRect(QRectF(120, 230, 40, 18), 6, 6);
    return img;
}

// A white-only clipboard icon on 150 by 150 pixels. The rest stays transparent, so it only shows
// on a dark or coloured background.
QImage records()
{
    QImage img = canvas(150, 150);
    QPainter p(&img);
    begin(p);
    const QColor ink(255, 255, 255);
    p.setPen(QPen(ink, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(28, 22, 94, 114), 8, 8);   // clipboard
    p.setBrush(ink);
    p.drawRoundedRect(QRectF(52, 12, 46, 20), 5, 5);    // clip
    // a level history on the sheet
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ink, 4));
    p.drawLine(QPointF(42, 118), QPointF(110, 118));
    p.drawLine(QPointF(42, 118), QPointF(42, 50));
    QPainterPath trace;
    // These are the y values of the trace. Smaller y is higher on the image, so 58 is the peak.
    const double ys[] = {100, 86, 92, 66, 74, 58, 80, 62};
    trace.moveTo(46, ys[0]);
    // Eight points 9 apart, from x 46 to 109, just inside the axis line that ends at 110.
    for (int i = 1; i < 8; ++i)
        trace.lineTo(46 + i * 9, ys[i]);
    p.setPen(QPen(ink, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(trace);
    return img;
}

// A gear with 10 teeth. The loop walks 20 sectors of π/10 around the centre and alternates the
// outer radius 58 (a tooth) with the inner radius 46 (a gap). Each sector adds a point at its
// start angle and one at its end angle, each pulled 0.06 radians toward the sector's middle, so
// neighbouring sectors join with sloped flanks.
QImage gear(QColor ink)
{
    QImage img = canvas(150, 150);
    QPainter p(&img);
    begin(p);
    const QPointF c(75, 75);
    QPainterPath g;
    const int teeth = 10;
    const double rOut = 58, rIn = 46;
    for (int i = 0; i < teeth * 2; ++i) {
        // For i = 0 the sector runs from -π/20 to π/20 and is centred on angle 0, so one tooth
        // points straight to the right.
        const double a0 = (i - 0.5) * M_PI / teeth;
        const double a1 = (i + 0.5) * M_PI / teeth;
        const double r = (i % 2 == 0) ? rOut : rIn;
        const QPointF p0 = c + QPointF(r * qCos(a0 + 0.06), r * qSin(a0 + 0.06));
        const QPointF p1 = c + QPointF(r * qCos(a1 - 0.06), r * qSin(a1 - 0.06));
        if (i == 0)
            g.moveTo(p0);
        else
            g.lineTo(p0);
        g.lineTo(p1);
    }
    g.closeSubpath();
    // The hole is a second subpath. The odd-even fill rule below leaves it unpainted, whichever
    // direction either subpath runs.
    g.addEllipse(c, 20, 20);
    g.setFillRule(Qt::OddEvenFill);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPath(g);
    return img;
}

// A 300 by 100 logo on an opaque background: a filled circle with three white arcs, then the word
// and a smaller line under it. main() calls it twice with swapped colours, once for a dark
// background and once for a light one.
QImage logo(QColor background, QColor word, QColor mark)
{
    QImage img = canvas(300, 100, background);
    QPainter p(&img);
    begin(p);
    // mark: three rising sound arcs in a circle
    p.setPen(Qt::NoPen);
    p.setBrush(mark);
    p.drawEllipse(QRectF(10, 18, 64, 64));
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        const double r = 10 + i * 9;
        // The arcs share the centre (30, 50), and their radii grow 9 apart from 10. Qt takes
        // angles in sixteenths of a degree, so each arc starts at -45° and spans 90°: a quarter
        // turn facing right.
        p.drawArc(QRectF(30 - r, 50 - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
    }
    p.setPen(word);
    QFont f(QStringLiteral("Liberation Sans"), 25, QFont::Black);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    p.setFont(f);
    p.drawText(QRectF(82, 10, 214, 56), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("TERVANIS"));
    QFont s(QStringLiteral("Liberation Sans"), 7);
    s.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    p.setFont(s);
    p.drawText(QRectF(84, 62, 214, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("INSTRUMENTOS DE MEDIÇÃO"));
    return img;
}

// A 48-pixel green download mark: a shaft, an arrow head meeting the shaft's lower end, and a tray
// open at the top.
QImage download()
{
    QImage img = canvas(48, 48);
    QPainter p(&img);
    begin(p);
    const QColor ink(32, 152, 32);
    p.setPen(QPen(ink, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(24, 6), QPointF(24, 30));
    p.drawPolyline(QPolygonF({QPointF(13, 20), QPointF(24, 31), QPointF(35, 20)}));
    p.drawPolyline(QPolygonF({QPointF(7, 32), QPointF(7, 42), QPointF(41, 42), QPointF(41, 32)}));
    return img;
}

// A 48-pixel red bin outline: a lid, a handle, tapering sides and two inner strokes.
QImage deleteMark()
{
    QImage img = canvas(48, 48);
    QPainter p(&img);
    begin(p);
    const QColor ink(230, 0, 0);
    p.setPen(QPen(ink, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(8, 12), QPointF(40, 12));           // lid
    p.drawLine(QPointF(19, 6), QPointF(29, 6));            // handle
    p.drawPolyline(QPolygonF({QPointF(12, 14), QPointF(15, 43), QPointF(33, 43), QPointF(36, 14)}));
    p.drawLine(QPointF(20, 20), QPointF(20, 37));
    p.drawLine(QPointF(28, 20), QPointF(28, 37));
    return img;
}

// A white left arrow on 64 by 64 pixels, drawn for a dark button.
QImage back()
{
    QImage img = canvas(64, 64);
    QPainter p(&img);
    begin(p);
    p.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(14, 32), QPointF(52, 32));
    p.drawPolyline(QPolygonF({QPointF(30, 14), QPointF(12, 32), QPointF(30, 50)}));
    return img;
}


// The application icon for the desktop's menus, drawn on a 256 grid and
// scaled, so that each size is drawn rather than resampled: the dosimeter's
// dark body with its red band, a display showing a level history, and the
// sound mark of the logo.
QImage appIcon(int size)
{
    QImage img = canvas(size, size);
    QPainter p(&img);
    begin(p);
    // All coordinates below are on the 256 grid. For size 48 the factor is 0.1875, so the 220-wide
    // body comes out about 41 pixels wide.
    p.scale(size / 256.0, size / 256.0);
    // body
    QLinearGradient body(0, 8, 0, 248);
    body.setColorAt(0, QColor(72, 76, 82));
    body.setColorAt(1, QColor(30, 30, 30));
    p.setPen(QPen(QColor(12, 12, 12), 4));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(18, 8, 220, 240), 40, 40);
    // red band, inside the body's outline
    QPainterPath inside;
    inside.addRoundedRect(QRectF(20, 10, 216, 236), 38, 38);
    p.setClipPath(inside);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 0, 0));
    p.drawRect(QRectF(20, 36, 216, 40));
    // Clipping is turned off again so that the arcs and the display are not cut to the body path.
    p.setClipping(false);
    // the sound mark on the band
    p.setPen(QPen(Qt::white, 8, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        const double r = 8 + i * 12;
        // The arcs are centred on (58, 56), the middle of the band's height (36 + 40/2), and their
        // radii grow 12 apart from 8.
        p.drawArc(QRectF(58 - r, 56 - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
    }
    // display with a level history
    p.setPen(QPen(QColor(12, 12, 12), 4));
    p.setBrush(QColor(170, 205, 160));
    p.drawRoundedRect(QRectF(44, 96, 168, 120), 14, 14);
    QPainterPath trace;
    const double ys[] = {186, 160, 172, 128, 146, 116, 150, 134};
    trace.moveTo(62, ys[0]);
    // Eight points 19 apart, from x 62 to 195, all inside the display, which spans x 44 to 212.
    for (int i = 1; i < 8; ++i)
        trace.lineTo(62 + i * 19, ys[i]);
    p.setPen(QPen(QColor(20, 50, 20), 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(trace);
    return img;
}

} // namespace

// Writes the PNGs into the folder given as the first argument, or into the current folder when
// there is none. Returns 0 only when every file was saved.
int main(int argc, char **argv)
{
    // Painting text onto a QImage needs a GUI application object for its fonts, so a core
    // application would not do.
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // mkpath also creates missing parent folders. Its result is not checked; a folder that could
    // not be made shows up as failed saves.
    QDir().mkpath(out);
    // QImage::save picks the file format from the ".png" suffix of each name.
    const auto save = [&](const QImage &img, const QString &name) { return img.save(out + QLatin1Char('/') + name); };
    // The && chain stops at the first failed save, so the pictures after it are not written at
    // all.
    bool ok = save(dosimeter(), "imagem_dosimetro.png")
              && save(records(), "ICON_MEDICOES2.png")
              && save(gear(Qt::white), "ICON_CONFIG2.png")
              && save(gear(QColor(120, 120, 120)), "ICON_CONFIG2_off.png")
              && save(logo(QColor(0, 0, 0), Qt::white, QColor(230, 0, 0)), "Logomarca_fundoPreto.png")
              && save(logo(Qt::white, QColor(30, 30, 30), QColor(230, 0, 0)), "Logomarca_fundoBranco.png")
              && save(download(), "baixar_dados.png")
              && save(deleteMark(), "deletar_dado.png")
              && save(back(), "voltar.png");
    // Each size is drawn anew rather than scaled from another. Because of ok && ..., no further
    // sizes are drawn once anything has failed.
    for (int size : {48, 128, 256})
        ok = ok && save(appIcon(size), QStringLiteral("dosedesk-%1.png").arg(size));
    return ok ? 0 : 1;
}
