// minimal_window.cpp: the smallest Qt Widgets program that shows a window, the reference for the
// program's start-up time, memory and idle cost. With --with-text it also shows what the program's
// window cannot do without: a bold label, a line edit and a closed list, each with a text, so the
// fonts, the font database and text shaping are paid for as the program pays for them.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <cstring>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Minimal window"));
  // The program's window size, so that drawing costs the same.
  window.resize(127, 220);
  if (argc > 1 && std::strcmp(argv[1], "--with-text") == 0) {
    auto* label = new QLabel(QStringLiteral("Port:"), &window);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setGeometry(5, 60, 117, 13);
    auto* path = new QLineEdit(QStringLiteral("/home/user/blink/build/blink.hex"), &window);
    path->setGeometry(5, 80, 117, 21);
    auto* list = new QComboBox(&window);
    list->addItem(QStringLiteral("/dev/ttyUSB0"));
    list->setGeometry(5, 110, 117, 21);
  }
  window.show();
  return QApplication::exec();
}
