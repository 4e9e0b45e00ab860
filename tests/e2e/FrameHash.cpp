// trevan_frame_hash PICTURE...: for each picture (a compositor's screenshot) the hash of its
// colours, in hexadecimal on a line of its own, as the frozen program writes its canvas's after
// every tick (CanvasHash.h); "unreadable" for a picture that cannot be read. Test code only.

#include "e2e/CanvasHash.h"

#include <QImage>
#include <QString>

#include <cinttypes>
#include <cstdio>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    QImage picture(QString::fromLocal8Bit(argv[i]));
    if (picture.isNull()) {
      std::printf("unreadable\n");
      continue;
    }
    picture = picture.convertToFormat(QImage::Format_RGB32);
    e2e::CanvasHash hash(picture.width(), picture.height());
    for (int y = 0; y < picture.height(); ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y));
      for (int x = 0; x < picture.width(); ++x) {
        hash.Pixel(row[x]);
      }
    }
    std::printf("%016" PRIx64 "\n", hash.Value());
  }
  return 0;
}
