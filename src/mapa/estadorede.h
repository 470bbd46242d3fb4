#pragma once
#include <QColor>
#include <QHash>
#include <QLatin1String>
#include <QString>

#include "nucleo/estado.h"
#include "nucleo/mapa.h"
#include "nucleo/tema.h"

namespace zarn {

// O estado de uma rede, tirado dos dispositivos dela e do estado ao vivo por
// chave de nó. Funções puras, sem widget: a janela e a tela do mapa chamam as
// mesmas. Há duas regras, e cada lugar usa a sua:
// - contagem (resumo da barra de status, cor das redes na vista raiz): só
//   "online" é online; status vazio ou ausente é sem dado; qualquer outro,
//   "sem_dado" inclusive, é offline;
// - status agregado (dica da rede, seletor de redes): "offline" quando algum
//   dispositivo está exatamente "offline", senão "online" quando algum está
//   "online", senão "sem_dado"; outros valores e a falta de estado não contam.
// Dispositivo é o nó que não é objeto nem nó de rede.

inline constexpr QLatin1String STATUS_ONLINE{"online"};
inline constexpr QLatin1String STATUS_OFFLINE{"offline"};
inline constexpr QLatin1String STATUS_SEM_DADO{"sem_dado"};

// A rede 0 é o grupo "Sem rede": todo código abaixo de 1 conta como ele.
inline constexpr int REDE_NENHUMA = 0;
inline int redeDosDispositivos(int codigo)
{
    return codigo < 1 ? REDE_NENHUMA : codigo;
}

inline bool ehDispositivo(const No& no)
{
    return !no.ehObjeto && !no.ehRede;
}

enum class EstadoDispositivo { Online, Offline, SemDado };

// Regra de contagem para um nó.
EstadoDispositivo estadoDoDispositivo(const QHash<QString, Estado>& estados, const QString& chave);

struct ContagemEstados {
    int online = 0;
    int offline = 0;
    int semDado = 0;
    int total() const { return online + offline + semDado; }
};

// Os dispositivos de uma rede (No::rede igual a rede), pela regra de contagem.
ContagemEstados contarEstadosDaRede(const Mapa& mapa, const QHash<QString, Estado>& estados, int rede);
// O mesmo para todas as redes numa passada só, por No::rede.
QHash<int, ContagemEstados> contarEstadosPorRede(const Mapa& mapa, const QHash<QString, Estado>& estados);
// Dispositivos do mapa inteiro.
int contarDispositivos(const Mapa& mapa);

// Cor do nó de rede de código codigoDoNo na vista raiz: algum dispositivo com
// problema dá a cor de offline do tema; senão vale a cor própria da rede
// (a primeira Rede com esse código, quando válida); senão online quando algum
// dispositivo está online, ou a cor de sem estado.
QColor corDaRedeNaRaiz(const ContagemEstados& contagem, const Mapa& mapa, int codigoDoNo, const Tema& tema);

struct StatusAgregado {
    QString status;       // STATUS_ONLINE, STATUS_OFFLINE ou STATUS_SEM_DADO
    int dispositivos = 0; // dispositivos da rede
    int objetos = 0;      // objetos do mapa na mesma rede
};

// Regra do status agregado sobre os nós com No::rede igual a rede.
StatusAgregado agregarStatusDaRede(const Mapa& mapa, const QHash<QString, Estado>& estados, int rede);

}
