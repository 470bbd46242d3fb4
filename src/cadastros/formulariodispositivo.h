#pragma once
#include <QJsonObject>
#include <QList>
#include <QString>
#include <utility>

#include "cadastros/campoform.h"
#include "nucleo/catalogos.h"
#include "nucleo/dispositivocadastro.h"

namespace zarn {

// O formulário de cadastro de um dispositivo: a lista de 17 campos que o
// formulário completo usa (também o do dispositivo novo), a leitura da
// resposta do cadastro e os valores de um cadastro existente. Funções puras:
// quem abre e grava é a página de dispositivos.
using ListaEscolhas = QList<std::pair<QString, QString>>;

// Índices fixos da lista de camposDispositivo.
enum CampoDispositivo {
    CampoNome,
    CampoTipo,
    CampoEndereco,
    CampoMetodo,
    CampoRouterosPorta,
    CampoRouterosSsl,
    CampoRede,
    CampoSala,
    CampoSshPorta,
    CampoSnmpVersao,
    CampoIntervalo,
    CampoMonitorar,
    CampoAcessoSsh,
    CampoCredUsuario,
    CampoCredSenha,
    CampoCredSnmp,
    CampoDescricao,
    NUM_CAMPOS_DISPOSITIVO
};

// cadastroExistente só escolhe o título da seção de credenciais.
QList<CampoForm> camposDispositivo(const Catalogos& catalogos, const ListaEscolhas& redes,
                                   const ListaEscolhas& salas, bool cadastroExistente);

// Garante que a escolha mostre `valor`: sem ele entre as opções, o par
// (rotulo, valor) entra no fim. Valor vazio não muda nada.
void garantirOpcao(CampoForm& campo, const QString& valor, const QString& rotulo);

// O "dispositivo" da resposta do cadastro; podeEditar recebe "pode_editar".
DispositivoCadastro cadastroDaResposta(const QJsonObject& resposta, bool* podeEditar);

// A lista completa com os valores do cadastro: tipo, rede e sala que as
// listas não têm entram no fim (a rede e a sala pelo número, "(atual)").
// As credenciais ficam em branco.
QList<CampoForm> camposDoCadastro(const Catalogos& catalogos, const ListaEscolhas& redes,
                                  const ListaEscolhas& salas, const DispositivoCadastro& d);

// Os valores iniciais de todo dispositivo novo: portas, SNMP e intervalo padrão.
void aplicarPadroesDeNovo(QList<CampoForm>& campos);

}
