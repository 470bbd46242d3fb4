#pragma once
#include <QJsonObject>
#include <QWidget>

#include "nucleo/tema.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zarn {

class ClienteApi;
class DialogoPolitica;

// A página "Vigia da IA": o que o vigia do servidor relata (se roda e até
// onde a IA age sozinha, o resumo do dia, os diagnósticos em aberto, o
// diário do que as políticas fizeram) e, para o administrador, as propostas
// da IA (aprovar ou recusar) e as políticas com que a IA age sozinha
// (criar, editar, excluir; o diálogo espera a resposta do servidor para
// fechar, então uma gravação recusada não perde o que foi digitado). Carrega-se sozinha ao
// nascer e em "Atualizar"; cada resposta redesenha todo o conteúdo, e uma
// falha deixa o último desenho sob a mensagem de erro.
class TelaVigia : public QWidget {
    Q_OBJECT
public:
    TelaVigia(ClienteApi* api, const Tema& tema, QWidget* parent = nullptr);

    void atualizar();
    void pintarVigia(const QJsonObject& resposta);
    void mostrarAviso(const QString& texto, bool ok);
    void decidirProposta(int codigo, const QString& decisao);
    void carregarPoliticas();
    void pintarPoliticas(const QJsonObject& resposta);
    void abrirDialogoPolitica(const QJsonObject& politica, const QJsonObject& catalogos);
    // Com o diálogo aberto (ou nulo): sucesso fecha o diálogo, falha o mantém com o erro.
    void salvarPolitica(const QJsonObject& corpo, DialogoPolitica* dialogo = nullptr);
    void excluirPolitica(int codigo, const QString& nome);

    QLabel* rotuloAviso() const { return m_rotuloAviso; }
    QVBoxLayout* conteudo() const { return m_conteudo; }
    bool ehAdministrador() const { return m_ehAdministrador; }

private:
    void montar();
    void inserir(QWidget* w);
    // A linha que conta os itens de uma seção que passaram do máximo de cartões.
    void inserirDeFora(int deFora);
    QWidget* montarCartao(const QList<QWidget*>& widgets);
    QLabel* tituloSecao(const QString& texto);
    QLabel* texto(const QString& t, const QString& estilo = {});

    ClienteApi* m_api;
    Tema m_tema;
    bool m_ehAdministrador = false;
    QVBoxLayout* m_conteudo = nullptr;
    QLabel* m_rotuloAviso = nullptr;
    QPushButton* m_botaoAtualizar = nullptr;
};

}
