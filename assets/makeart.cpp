// Draws the program's artwork into a folder, as files the build turns into resources:
//
//   icon-32.png, icon-16.png   the program's icon: an ignition key in its lock, 16 colours
//   maintenance.bmp            the first page: fine light green and blue speckles on white
//   fuel.bmp                   the second page: dense multicoloured diagonal streaks on slate blue
//   services.bmp               the third page: beige stucco
//                              (the textures in 256 colours each, uncompressed: the window
//                              loads all three as it starts, and unpacking a PNG takes
//                              fifteen times as long as copying the bitmap's rows)
//   about.png                  the About picture, 500 x 291, 24-bit colour
//
// Every picture comes from a fixed seed, so the same sources give the same art. The build
// runs this program and makes the pictures into resources; change the drawing here and
// rebuild.
//
// Usage: garvelo-makeart FOLDER
#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// The pages are 505 x 223 pixels (the second and third 505 x 220); the textures are a little
// larger, so that they fill their page whatever the rounding.
constexpr int kTextureWidth = 520;
constexpr int kTextureHeight = 240;

QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// A texture reduced to 256 colours: a quarter of the bytes to unpack when the window loads
// it. The palette starts from the most used colours (5 bits a channel) and is refined by a
// few rounds of moving each entry to the mean of the pixels nearest to it.
QImage toTexturePalette(const QImage &art)
{
    const QImage src = art.convertToFormat(QImage::Format_RGB32);
    const int pixels = src.width() * src.height();
    const auto *data = reinterpret_cast<const QRgb *>(src.constBits());
    auto bin = [](QRgb c) { return (qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | (qBlue(c) >> 3); };

    struct Sum
    {
        double r = 0, g = 0, b = 0;
        int count = 0;
    };
    std::vector<Sum> bins(32768);
    for (int i = 0; i < pixels; ++i) {
        Sum &s = bins[static_cast<size_t>(bin(data[i]))];
        s.r += qRed(data[i]);
        s.g += qGreen(data[i]);
        s.b += qBlue(data[i]);
        ++s.count;
    }
    std::vector<int> order;
    for (int i = 0; i < 32768; ++i) {
        if (bins[static_cast<size_t>(i)].count > 0)
            order.push_back(i);
    }
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return bins[static_cast<size_t>(a)].count > bins[static_cast<size_t>(b)].count;
    });
    std::vector<std::array<double, 3>> palette;
    for (size_t i = 0; i < std::min<size_t>(256, order.size()); ++i) {
        const Sum &s = bins[static_cast<size_t>(order[i])];
        palette.push_back({s.r / s.count, s.g / s.count, s.b / s.count});
    }

    std::vector<uchar> index(static_cast<size_t>(pixels));
    auto nearest = [&](QRgb c) {
        int best = 0;
        double bestDistance = -1;
        for (size_t k = 0; k < palette.size(); ++k) {
            const double dr = qRed(c) - palette[k][0], dg = qGreen(c) - palette[k][1], db = qBlue(c) - palette[k][2];
            const double d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                best = static_cast<int>(k);
            }
        }
        return static_cast<uchar>(best);
    };
    for (int round = 0; round < 4; ++round) {
        std::vector<Sum> sums(palette.size());
        for (int i = 0; i < pixels; ++i) {
            index[static_cast<size_t>(i)] = nearest(data[i]);
            Sum &s = sums[index[static_cast<size_t>(i)]];
            s.r += qRed(data[i]);
            s.g += qGreen(data[i]);
            s.b += qBlue(data[i]);
            ++s.count;
        }
        if (round == 3)
            break;
        for (size_t k = 0; k < palette.size(); ++k) {
            if (sums[k].count > 0)
                palette[k] = {sums[k].r / sums[k].count, sums[k].g / sums[k].count, sums[k].b / sums[k].count};
        }
    }

    QImage out(src.size(), QImage::Format_Indexed8);
    QList<QRgb> table;
    for (const auto &c : palette)
        table << qRgb(qRound(c[0]), qRound(c[1]), qRound(c[2]));
    out.setColorTable(table);
    for (int y = 0; y < out.height(); ++y)
        std::copy_n(index.begin() + static_cast<std::ptrdiff_t>(y) * out.width(), out.width(), out.scanLine(y));
    return out;
}

// ---------------------------------------------------------------------------------------
// The icon

// The palette the icon is reduced to: sixteen colours, the transparent one among them.
const QList<QRgb> kIconPalette = {
    qRgba(0, 0, 0, 0),      qRgb(20, 22, 28),    qRgb(58, 62, 72),    qRgb(98, 104, 116),
    qRgb(140, 146, 158),    qRgb(182, 188, 198), qRgb(222, 226, 232), qRgb(255, 255, 255),
    qRgb(120, 84, 20),      qRgb(196, 146, 36),  qRgb(240, 200, 90),  qRgb(255, 236, 170),
    qRgb(176, 28, 28),      qRgb(232, 80, 60),   qRgb(40, 120, 60),   qRgb(90, 190, 110),
};

// Nearest colour of the palette; a pixel less than half covered becomes transparent.
QImage toIconPalette(const QImage &art)
{
    QImage out(art.size(), QImage::Format_Indexed8);
    out.setColorTable(kIconPalette);
    const QImage src = art.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            const QRgb p = src.pixel(x, y);
            int best = 0;
            if (qAlpha(p) >= 128) {
                const int r = qRed(p), g = qGreen(p), b = qBlue(p);
                long bestDistance = -1;
                for (int i = 1; i < kIconPalette.size(); ++i) {
                    const QRgb c = kIconPalette.at(i);
                    const long dr = r - qRed(c), dg = g - qGreen(c), db = b - qBlue(c);
                    const long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
                    if (bestDistance < 0 || d < bestDistance) {
                        bestDistance = d;
                        best = i;
                    }
                }
            }
            out.setPixel(x, y, static_cast<uint>(best));
        }
    }
    return out;
}

// The lock seen from the front at the lower left, the brass key in its slot turned towards
// the run position, its head standing out to the upper right. Drawn on a 32-unit square and
// scaled; the small size leaves out the finer marks.
QImage drawIcon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const bool small = size < 24;
    p.scale(size / 32.0, size / 32.0);
    const QPointF slot(12.5, 19.5);

    // The chrome bezel.
    QRadialGradient chrome(QPointF(8, 14), 20);
    chrome.setColorAt(0, QColor(255, 255, 255));
    chrome.setColorAt(0.45, QColor(190, 196, 206));
    chrome.setColorAt(1, QColor(96, 102, 114));
    p.setPen(QPen(QColor(22, 24, 30), small ? 1.8 : 1.1));
    p.setBrush(chrome);
    p.drawEllipse(slot, 11.8, 11.8);
    // The cylinder face, darker and sunk into the bezel, with the key's slot.
    QRadialGradient face(slot - QPointF(2, 2), 9);
    face.setColorAt(0, QColor(150, 156, 168));
    face.setColorAt(1, QColor(58, 62, 72));
    p.setPen(QPen(QColor(40, 42, 50), 0.8));
    p.setBrush(face);
    p.drawEllipse(slot, 7.4, 7.4);
    if (!small) {
        // The marks of the positions: off and accessories dark, run green, start red.
        const struct
        {
            double angle;
            QColor colour;
        } marks[] = {{150, QColor(20, 22, 28)}, {190, QColor(20, 22, 28)}, {230, QColor(40, 120, 60)},
                     {270, QColor(176, 28, 28)}};
        for (const auto &m : marks) {
            const double a = m.angle * M_PI / 180;
            p.setPen(Qt::NoPen);
            p.setBrush(m.colour);
            p.drawEllipse(QPointF(slot.x() + 9.6 * std::cos(a), slot.y() + 9.6 * std::sin(a)), 1.3, 1.3);
        }
    }

    // The key: a brass shank from the slot to a round head with its ring hole.
    const QPointF head(23.4, 8.6);
    QLinearGradient brass(QPointF(14, 4), QPointF(30, 20));
    brass.setColorAt(0, QColor(255, 236, 170));
    brass.setColorAt(0.45, QColor(240, 200, 90));
    brass.setColorAt(1, QColor(196, 146, 36));
    const QPen outline(QColor(120, 84, 20), small ? 1.3 : 1.0);
    p.setPen(outline);
    p.setBrush(brass);
    QPainterPath shank;
    const QPointF along = (head - slot) / std::hypot(head.x() - slot.x(), head.y() - slot.y());
    const QPointF across(-along.y(), along.x());
    const double half = small ? 2.0 : 1.7;
    shank.moveTo(slot + across * half);
    shank.lineTo(head + across * half);
    shank.lineTo(head - across * half);
    shank.lineTo(slot - across * half);
    shank.closeSubpath();
    p.drawPath(shank);
    p.drawEllipse(head, 7.2, 7.2);
    // The shoulder where the shank meets the head.
    p.drawLine(head - along * 5.6 + across * 3.2, head - along * 5.6 - across * 3.2);
    // The hole shows what lies behind the key.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(head + along * 2.6, small ? 2.6 : 2.1, small ? 2.6 : 2.1);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(QPen(QColor(120, 84, 20), 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(head + along * 2.6, small ? 2.6 : 2.1, small ? 2.6 : 2.1);
    // The slot, dark, where the shank goes in.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 22, 28));
    p.drawEllipse(slot, 2.2, 2.2);
    p.end();
    return toIconPalette(img);
}

// ---------------------------------------------------------------------------------------
// The page textures

// Fine light green and blue speckles on white: single dots and a few soft pairs, sparse
// enough to read the boxes and buttons on.
QImage drawMaintenance()
{
    QImage img(kTextureWidth, kTextureHeight, QImage::Format_RGB32);
    img.fill(Qt::white);
    QRandomGenerator rng(1105);
    const QColor inks[] = {QColor(150, 206, 150), QColor(176, 218, 170), QColor(150, 184, 232),
                           QColor(178, 202, 240), QColor(204, 232, 204)};
    const int count = kTextureWidth * kTextureHeight / 7;
    for (int i = 0; i < count; ++i) {
        const int x = rng.bounded(kTextureWidth);
        const int y = rng.bounded(kTextureHeight);
        const QColor ink = inks[rng.bounded(5)];
        // Lighter or darker by a little, laid over what is there so overlaps deepen.
        const double strength = 0.35 + rng.generateDouble() * 0.65;
        img.setPixelColor(x, y, mix(img.pixelColor(x, y), ink, strength));
        if (rng.bounded(9) == 0 && x + 1 < kTextureWidth)
            img.setPixelColor(x + 1, y, mix(img.pixelColor(x + 1, y), ink, strength * 0.5));
    }
    return img;
}

// Dense multicoloured diagonal streaks on slate blue, running from lower left to upper right.
QImage drawFuel()
{
    QImage img(kTextureWidth, kTextureHeight, QImage::Format_RGB32);
    img.fill(QColor(70, 84, 116));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRandomGenerator rng(1106);
    // A darker wash first, so the ground is not flat.
    for (int i = 0; i < 260; ++i) {
        const int x = rng.bounded(-kTextureHeight, kTextureWidth);
        const int y = rng.bounded(kTextureHeight + 40);
        p.setPen(QPen(QColor(40, 50, 78, 70), 3 + rng.bounded(5), Qt::SolidLine, Qt::RoundCap));
        const int len = 30 + rng.bounded(90);
        p.drawLine(x, y, x + len, y - len);
    }
    const int hues[] = {0, 28, 52, 95, 170, 195, 280, 320};
    for (int i = 0; i < 5200; ++i) {
        const int hue = (hues[rng.bounded(8)] + rng.bounded(-12, 13) + 360) % 360;
        const QColor c = QColor::fromHsv(hue, 110 + rng.bounded(110), 150 + rng.bounded(100), 60 + rng.bounded(90));
        p.setPen(QPen(c, rng.bounded(3) == 0 ? 1.6 : 1.0, Qt::SolidLine, Qt::RoundCap));
        const double x = rng.bounded(-kTextureHeight, kTextureWidth);
        const double y = rng.bounded(kTextureHeight + 30);
        const double len = 4 + rng.bounded(16);
        p.drawLine(QPointF(x, y), QPointF(x + len, y - len));
    }
    p.end();
    return img;
}

// A smooth random height field: value noise over several octaves.
class Noise
{
public:
    explicit Noise(quint32 seed) : m_values(256 * 256)
    {
        QRandomGenerator rng(seed);
        for (double &v : m_values)
            v = rng.generateDouble();
    }

    double at(double x, double y) const
    {
        const int x0 = static_cast<int>(std::floor(x));
        const int y0 = static_cast<int>(std::floor(y));
        const double fx = smooth(x - x0);
        const double fy = smooth(y - y0);
        const double a = value(x0, y0), b = value(x0 + 1, y0), c = value(x0, y0 + 1), d = value(x0 + 1, y0 + 1);
        return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
    }

    double octaves(double x, double y, int count) const
    {
        double sum = 0, amplitude = 1, total = 0, scale = 1;
        for (int i = 0; i < count; ++i) {
            sum += at(x * scale + i * 17.3, y * scale + i * 31.7) * amplitude;
            total += amplitude;
            amplitude *= 0.5;
            scale *= 2;
        }
        return sum / total;
    }

private:
    static double smooth(double t) { return t * t * (3 - 2 * t); }
    double value(int x, int y) const { return m_values[static_cast<size_t>((y & 255) * 256 + (x & 255))]; }

    std::vector<double> m_values;
};

// Beige stucco: a lumpy plaster surface lit from the upper left, with a fine grain.
QImage drawServices()
{
    QImage img(kTextureWidth, kTextureHeight, QImage::Format_RGB32);
    const Noise lumps(1107);
    const Noise grain(2107);
    std::vector<double> height(static_cast<size_t>(kTextureWidth * kTextureHeight));
    for (int y = 0; y < kTextureHeight; ++y) {
        for (int x = 0; x < kTextureWidth; ++x) {
            const double h = lumps.octaves(x / 14.0, y / 14.0, 4);
            // Flattened tops, as a trowel leaves them.
            height[static_cast<size_t>(y * kTextureWidth + x)] = std::min(h, 0.62) + grain.at(x / 1.7, y / 1.7) * 0.05;
        }
    }
    const QColor base(230, 216, 186);
    QRandomGenerator rng(3107);
    for (int y = 0; y < kTextureHeight; ++y) {
        for (int x = 0; x < kTextureWidth; ++x) {
            auto h = [&](int xx, int yy) {
                xx = std::clamp(xx, 0, kTextureWidth - 1);
                yy = std::clamp(yy, 0, kTextureHeight - 1);
                return height[static_cast<size_t>(yy * kTextureWidth + xx)];
            };
            // Light from the upper left: slopes facing it are lighter.
            const double slope = (h(x - 1, y - 1) - h(x + 1, y + 1)) * 6.0;
            const double shade = std::clamp(slope + (h(x, y) - 0.5) * 0.2 + (rng.generateDouble() - 0.5) * 0.05, -0.5, 0.5);
            const QColor c = shade >= 0 ? mix(base, QColor(252, 245, 228), shade * 1.5)
                                        : mix(base, QColor(182, 164, 128), -shade * 1.3);
            img.setPixelColor(x, y, c);
        }
    }
    return img;
}

// ---------------------------------------------------------------------------------------
// The About picture

void drawCar(QPainter &p, const QPointF &at, double scale, const QColor &body)
{
    p.save();
    p.translate(at);
    p.scale(scale, scale);
    QPainterPath shell;
    shell.moveTo(0, 30);
    shell.lineTo(2, 20);
    shell.cubicTo(4, 16, 10, 15, 20, 14);
    shell.lineTo(32, 3);
    shell.cubicTo(36, 0, 40, 0, 62, 0);
    shell.cubicTo(68, 0, 72, 2, 78, 12);
    shell.lineTo(94, 15);
    shell.cubicTo(100, 16, 104, 20, 104, 26);
    shell.lineTo(104, 30);
    shell.closeSubpath();
    p.setPen(QPen(QColor(30, 34, 44), 1.4));
    QLinearGradient paint(0, 0, 0, 30);
    paint.setColorAt(0, body.lighter(135));
    paint.setColorAt(1, body.darker(130));
    p.setBrush(paint);
    p.drawPath(shell);
    // Windows.
    QPainterPath glass;
    glass.moveTo(24, 14);
    glass.lineTo(34, 5);
    glass.lineTo(48, 5);
    glass.lineTo(48, 14);
    glass.closeSubpath();
    glass.moveTo(52, 14);
    glass.lineTo(52, 5);
    glass.lineTo(64, 5);
    glass.cubicTo(67, 5, 69, 7, 73, 14);
    glass.closeSubpath();
    p.setBrush(QColor(200, 224, 240));
    p.setPen(QPen(QColor(30, 34, 44), 1));
    p.drawPath(glass);
    // Wheels.
    for (double x : {22.0, 82.0}) {
        p.setBrush(QColor(34, 36, 42));
        p.drawEllipse(QPointF(x, 30), 9, 9);
        p.setBrush(QColor(190, 196, 206));
        p.drawEllipse(QPointF(x, 30), 4, 4);
    }
    p.restore();
}

QImage drawAbout()
{
    constexpr int w = 500;
    constexpr int h = 291;
    QImage img(w, h, QImage::Format_RGB888);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // An evening sky over a road.
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(38, 58, 96));
    sky.setColorAt(0.62, QColor(92, 118, 160));
    sky.setColorAt(0.63, QColor(70, 76, 84));
    sky.setColorAt(1, QColor(44, 48, 54));
    p.fillRect(0, 0, w, h, sky);
    // The road's centre line, vanishing to the right.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(236, 200, 90));
    for (int i = 0; i < 7; ++i) {
        const double x = 20 + i * 62;
        p.drawRect(QRectF(x, 262, 34, 4));
    }

    // The logbook: an open book with ruled pages, lying slightly turned.
    p.save();
    p.translate(286, 58);
    p.rotate(-4);
    const QRectF left(0, 0, 92, 128);
    const QRectF right(92, 0, 92, 128);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawRoundedRect(QRectF(-4, 6, 192, 130), 4, 4); // shadow
    p.setBrush(QColor(120, 40, 32));
    p.drawRoundedRect(QRectF(-6, -5, 196, 138), 5, 5); // cover
    for (const QRectF &page : {left, right}) {
        QLinearGradient paper(page.left(), 0, page.right(), 0);
        const bool isLeft = page == left;
        paper.setColorAt(isLeft ? 1 : 0, QColor(226, 218, 196));
        paper.setColorAt(isLeft ? 0.8 : 0.2, QColor(250, 246, 232));
        paper.setColorAt(isLeft ? 0 : 1, QColor(246, 240, 222));
        p.setBrush(paper);
        p.drawRect(page);
        // Ruled lines and a column rule, with entries written in.
        p.setPen(QPen(QColor(150, 180, 214), 0.8));
        for (double y = 22; y < 124; y += 10)
            p.drawLine(QPointF(page.left() + 6, y), QPointF(page.right() - 6, y));
        p.setPen(QPen(QColor(214, 120, 120), 0.8));
        p.drawLine(QPointF(page.left() + 30, 8), QPointF(page.left() + 30, 124));
        p.setPen(Qt::NoPen);
    }
    QRandomGenerator rng(3103);
    p.setPen(QPen(QColor(40, 50, 90), 1.1, Qt::SolidLine, Qt::RoundCap));
    for (const QRectF &page : {left, right}) {
        for (double y = 20; y < 118; y += 10) {
            // A date, then the words of an entry.
            p.drawLine(QPointF(page.left() + 8, y), QPointF(page.left() + 8 + 14 + rng.bounded(6), y));
            double x = page.left() + 34;
            const double end = page.right() - 8 - rng.bounded(24);
            while (x < end) {
                const double word = 5 + rng.bounded(12);
                p.drawLine(QPointF(x, y - rng.generateDouble() * 0.8), QPointF(std::min(x + word, end), y));
                x += word + 4;
            }
        }
    }
    // The spine and a ribbon marker.
    p.setPen(QPen(QColor(90, 80, 60), 1));
    p.drawLine(QPointF(92, 0), QPointF(92, 128));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 40, 40));
    QPainterPath ribbon;
    ribbon.moveTo(150, -5);
    ribbon.lineTo(158, -5);
    ribbon.lineTo(158, 150);
    ribbon.lineTo(154, 144);
    ribbon.lineTo(150, 150);
    ribbon.closeSubpath();
    p.drawPath(ribbon);
    p.restore();

    // A fuel gauge in front of the book's corner.
    p.save();
    p.translate(452, 196);
    p.setPen(QPen(QColor(20, 22, 28), 2));
    QRadialGradient dial(QPointF(-6, -6), 34);
    dial.setColorAt(0, QColor(250, 250, 246));
    dial.setColorAt(1, QColor(200, 204, 210));
    p.setBrush(dial);
    p.drawEllipse(QPointF(0, 0), 30, 30);
    p.setPen(QPen(QColor(40, 44, 52), 1.6));
    for (int i = 0; i <= 4; ++i) {
        const double a = (210 - i * 60.0) * M_PI / 180;
        p.drawLine(QPointF(22 * std::cos(a), -22 * std::sin(a)), QPointF(27 * std::cos(a), -27 * std::sin(a)));
    }
    QFont tiny(QStringLiteral("DejaVu Sans"));
    tiny.setPixelSize(9);
    tiny.setBold(true);
    p.setFont(tiny);
    p.setPen(QColor(176, 28, 28));
    p.drawText(QRectF(-26, 2, 16, 12), Qt::AlignCenter, QStringLiteral("E"));
    p.setPen(QColor(40, 44, 52));
    p.drawText(QRectF(10, 2, 16, 12), Qt::AlignCenter, QStringLiteral("F"));
    const double needle = 60 * M_PI / 180;
    p.setPen(QPen(QColor(200, 40, 30), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0, 0), QPointF(21 * std::cos(needle), -21 * std::sin(needle)));
    p.setBrush(QColor(20, 22, 28));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(0, 0), 3.5, 3.5);
    p.restore();

    // A car on the road.
    drawCar(p, QPointF(36, 214), 1.15, QColor(176, 40, 36));

    // The program's name and what it is.
    QFont title(QStringLiteral("DejaVu Serif"));
    title.setPixelSize(54);
    title.setBold(true);
    p.setFont(title);
    const QRectF titleBox(28, 46, 260, 66);
    p.setPen(QColor(12, 18, 34, 160));
    p.drawText(titleBox.translated(2, 3), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Garvelo"));
    p.setPen(QColor(250, 236, 190));
    p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Garvelo"));
    QFont sub(QStringLiteral("DejaVu Sans"));
    sub.setPixelSize(15);
    p.setFont(sub);
    p.setPen(QColor(222, 230, 244));
    p.drawText(QRectF(32, 114, 250, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("The vehicle logbook"));
    sub.setPixelSize(12);
    p.setFont(sub);
    p.setPen(QColor(190, 204, 228));
    p.drawText(QRectF(32, 138, 250, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Service and fuel records, mileage reports"));
    // A thin rule under the name.
    p.setPen(QPen(QColor(236, 200, 90), 1.5));
    p.drawLine(QPointF(32, 112), QPointF(238, 112));
    p.end();
    return img;
}

bool save(const QImage &image, const QDir &folder, const char *name)
{
    const QString path = folder.filePath(QString::fromLatin1(name));
    if (!image.save(path)) { // in the format the name's suffix gives
        std::fprintf(stderr, "garvelo-makeart: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Text needs the fonts of a GUI application; no window is ever shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: garvelo-makeart FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "garvelo-makeart: cannot make %s\n", argv[1]);
        return 1;
    }
    const bool ok = save(drawIcon(32), folder, "icon-32.png") && save(drawIcon(16), folder, "icon-16.png")
                    && save(toTexturePalette(drawMaintenance()), folder, "maintenance.bmp")
                    && save(toTexturePalette(drawFuel()), folder, "fuel.bmp")
                    && save(toTexturePalette(drawServices()), folder, "services.bmp") && save(drawAbout(), folder, "about.png");
    return ok ? 0 : 1;
}
