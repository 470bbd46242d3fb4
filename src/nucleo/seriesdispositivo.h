#pragma once
#include <QMetaType>
#include <QString>

#include "nucleo/seriemetrica.h"

namespace zarn {

// As quatro séries de um dispositivo; dispositivo e horas são os do pedido.
struct SeriesDispositivo {
    int dispositivo = 0;
    QString nome;
    int horas = 0;
    SerieMetrica cpu;
    SerieMetrica memoria;
    SerieMetrica trafegoEntrada;
    SerieMetrica trafegoSaida;
};

}

Q_DECLARE_METATYPE(zarn::SeriesDispositivo)
