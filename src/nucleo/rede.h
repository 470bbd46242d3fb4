#pragma once
#include <QColor>
#include <QMetaType>
#include <QString>

namespace zarn {

// Uma rede como aparece na vista raiz do mapa.
struct Rede {
    int codigo = 0;
    QString nome;
    QString cidade;
    bool temPosicao = false;
    double x = 0;
    double y = 0;
    int larg = 0;
    int alt = 0;
    QColor cor;
    QString glifo;
};

}

Q_DECLARE_METATYPE(zarn::Rede)
