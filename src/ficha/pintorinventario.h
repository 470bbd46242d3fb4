#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include "ficha/listainventario.h"
#include "nucleo/tema.h"

class QWidget;

namespace zarn {

// Os pintores das listas do inventário da ficha: cada um refaz a tabela
// inteira a partir da seção da resposta (a ficha só chama quando a seção
// mudou) e no fim reaplica o filtro. O rodapé sai de toda resposta.
class PintorInventario {
public:
    static void pintarIps(ListaInventario& lista, const QJsonArray& ips);
    static void pintarRotas(ListaInventario& lista, const QJsonArray& rotas, const Tema& tema);
    // Chips do resumo (dentro de resumo) e a tabela dos clientes Wi-Fi.
    static void pintarWifi(ListaInventario& lista, QWidget* resumo, const QJsonArray& clientes, const Tema& tema);

    // Rodapé de uma lista: a idade da coleta e, se o servidor cortou a lista,
    // quantas linhas vieram.
    static QString textoRodape(const QJsonObject& resposta, const QString& chave);

private:
    // Desliga a ordenação, limpa e dimensiona; o par religa e põe os botões.
    // Entre os dois, as células entram num EnchimentoEmBloco.
    static void comecar(ListaInventario& lista, int linhas);
    static void terminar(ListaInventario& lista, int colunaDoValor, bool usaDadoDoUsuario);
};

}
