#include <QApplication>
#include <QIcon>

#include "form1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QIcon icon;
    for (int size : {16, 32, 48, 128}) icon.addFile(QString(":/icon/tixo-%1.png").arg(size));
    app.setWindowIcon(icon);
    Form1 form;
    form.Show();
    return app.exec();
}
