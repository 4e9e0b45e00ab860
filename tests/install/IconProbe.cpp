// Says what an icon is, for icon.sh: "WIDTHxHEIGHT palette COLOURS" when the pixels index a colour
// table, "WIDTHxHEIGHT direct COLOURS" otherwise, COLOURS counting the distinct colours used.
//
//   trevan_icon_probe FILE        the icon in FILE
//   trevan_icon_probe --embedded  the MAINICON resource this binary carries, as the program does
//   trevan_icon_probe --dump OUT  writes the MAINICON bytes to OUT unchanged, to compare with files
#include "platform/Resources.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QSet>

#include <cstdio>
#include <string_view>

namespace {

int Usage() {
  std::fprintf(stderr, "usage: trevan_icon_probe FILE | --embedded | --dump OUT\n");
  return 2;
}

QByteArray EmbeddedIcon() {
  const auto bytes = platform::FindProgramResource("MAINICON");
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

int Describe(const QByteArray& bytes, const char* what) {
  // The program hands Qt these bytes as PNG; decode them the same way.
  const QImage image = QImage::fromData(bytes, "PNG");
  if (image.isNull()) {
    std::fprintf(stderr, "trevan_icon_probe: %s is not a PNG image Qt can read\n", what);
    return 1;
  }
  QSet<QRgb> used;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      used.insert(image.pixel(x, y));
    }
  }
  const bool palette = image.format() == QImage::Format_Indexed8;
  std::printf("%dx%d %s %lld\n", image.width(), image.height(), palette ? "palette" : "direct",
              static_cast<long long>(used.size()));
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--embedded") {
    const QByteArray icon = EmbeddedIcon();
    if (icon.isEmpty()) {
      std::fprintf(stderr, "trevan_icon_probe: the program carries no MAINICON\n");
      return 1;
    }
    return Describe(icon, "MAINICON");
  }
  if (argc == 3 && std::string_view(argv[1]) == "--dump") {
    QFile out(QString::fromLocal8Bit(argv[2]));
    const QByteArray icon = EmbeddedIcon();
    if (!out.open(QIODevice::WriteOnly) || out.write(icon) != icon.size()) {
      std::fprintf(stderr, "trevan_icon_probe: cannot write %s\n", argv[2]);
      return 1;
    }
    return 0;
  }
  if (argc == 2 && argv[1][0] != '-') {
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "trevan_icon_probe: cannot read %s\n", argv[1]);
      return 1;
    }
    return Describe(in.readAll(), argv[1]);
  }
  return Usage();
}
