#pragma once
#include <QList>
#include <QMetaType>
#include <QString>

namespace zarn {

// Uma série de valores com o tempo de cada um, em segundos.
struct SerieMetrica {
    QString chave;
    QList<double> valores;
    QList<double> tempos;
    int brutos = 0;
    QString inicio;
    QString fim;

    // O maior valor; 0 para série vazia.
    double maximo() const;
};

}

Q_DECLARE_METATYPE(zarn::SerieMetrica)
