#pragma once
#include <QMetaType>
#include <QString>

namespace zarn {

// Um alerta aberto; local e quando já vêm montados para exibir.
struct Alerta {
    int dispositivo_codigo = 0;
    QString mensagem;
    QString local;
    QString severidade;
    QString quando;
    QString dispositivo;
};

}

Q_DECLARE_METATYPE(zarn::Alerta)
