#pragma once
#include <QCoreApplication>
#include <QHash>
#include <QString>

#include "ficha/fichadispositivo.h"
#include "nucleo/enlace.h"
#include "nucleo/no.h"

namespace zarn {

class ClienteApi;
class JanelaConsumo;
class JanelaPrincipal;
class JanelaSala;
class RespostasMapa;

// Contrato: as janelas avulsas, não modais — a ficha de um dispositivo, o
// consumo de um enlace e a planta de uma sala —, no máximo uma por código.
// Pedir de novo uma que está aberta só a traz para a frente; fechada (e
// destruída), ela sai do registro. Nascem com a janela principal como pai,
// com o tema dela, e a ficha com o nó do último mapa e o último estado
// (RespostasMapa) quando os há. Daí em diante quem as atualiza (estado,
// tema) é a janela, pelos registros abaixo.
class JanelasAvulsas {
    Q_DECLARE_TR_FUNCTIONS(zarn::JanelaPrincipal)
public:
    JanelasAvulsas(JanelaPrincipal& janela, ClienteApi* api, const RespostasMapa& respostas);

    // nome: o título quando o dispositivo não está no último mapa.
    void abrirFicha(int codigo, const QString& nome);
    void abrirFichaNaAba(const No& no, FichaDispositivo::Aba aba);
    void abrirPlantaSala(int sala, const QString& nome);
    void abrirConsumo(const Enlace& enlace);

    const QHash<int, FichaDispositivo*>& fichas() const { return m_fichas; }
    const QHash<int, JanelaConsumo*>& consumos() const { return m_consumos; }
    const QHash<int, JanelaSala*>& salas() const { return m_salas; }

private:
    JanelaPrincipal& m_janela;
    ClienteApi* m_api;
    const RespostasMapa& m_respostas;
    QHash<int, FichaDispositivo*> m_fichas;
    QHash<int, JanelaConsumo*> m_consumos;
    QHash<int, JanelaSala*> m_salas;
};

}
