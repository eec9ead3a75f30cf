/*
 * Hashes the name with MD5 and takes the skin, hair and eye colours from the first five hash
 * bytes, so one name always gives the same face. The colours fill an 8 by 8 template row by row,
 * and the image is enlarged eight times without smoothing, so each cell becomes an 8 by 8 block.
 */
#include "HeadPictures.h"

#include <QColor>
#include <QCryptographicHash>
#include <QImage>

namespace {

// One face, row by row: H hair, S skin, W eye white, E eye, N nose, M mouth.
const char* const Face[8] = {
    "HHHHHHHH", "HHHHHHHH", "HSSSSSSH", "SSSSSSSS", "SWESSEWS", "SSSNNSSS", "SSMMMMSS", "SSSSSSSS",
};

} // namespace

bool HeadPictures::Draw(const QString& name, const QString& path)
{
    const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5);
    auto byte = [&](int i) { return int(quint8(hash.at(i))); };
    static const QColor skins[] = {QColor(0xf1, 0xc2, 0x9a), QColor(0xc6, 0x8c, 0x5e), QColor(0x8d, 0x5a, 0x3b),
                                   QColor(0xe8, 0xb0, 0x8a)};
    // e.g. a first byte of 6 picks the third skin, since 6 % 4 is 2.
    const QColor skin = skins[byte(0) % 4];
    // The hue spreads the byte over 0 to 359, e.g. 128 gives 180; saturation falls in 90 to 209
    // and value in 50 to 189.
    const QColor hair = QColor::fromHsv(byte(1) * 360 / 256, 90 + byte(2) % 120, 50 + byte(3) % 140);
    const QColor eye = QColor::fromHsv(byte(4) * 360 / 256, 160, 170);

    QImage face(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            QColor colour = skin;
            switch (Face[y][x]) {
            case 'H':
                // Lightens by 100, 108 or 116 percent in diagonal stripes, so the hair is not one
                // flat colour.
                colour = hair.lighter(100 + ((x + y) % 3) * 8);
                break;
            case 'W':
                colour = Qt::white;
                break;
            case 'E':
                colour = eye;
                break;
            case 'N':
                colour = skin.darker(115);
                break;
            case 'M':
                colour = skin.darker(160);
                break;
            default:
                break;
            }
            face.setPixelColor(x, y, colour);
        }
    }
    return face.scaled(64, 64, Qt::IgnoreAspectRatio, Qt::FastTransformation).save(path, "PNG");
}
