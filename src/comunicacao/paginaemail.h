#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

#include "nucleo/tema.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace zarn {

class ClienteApi;
class AvisoDeCarga;
class ContasEmail;

// A página "E-mails": os recebidos que aguardam decisão, o detalhe de um com
// o rascunho da IA editável, as duas decisões (aprovar e enviar, descartar),
// as saídas recentes e, por último, a seção das contas (ContasEmail).
// O texto que sai é só o que a pessoa confirmou no editor, aparado.
//
// Estados do detalhe: nenhum (código 0), decidível, só leitura, em voo,
// fechado (depois de uma decisão) e sumido (o e-mail aberto deixou a lista).
// As listas mudam só em carregar() e depois de cada decisão.
class PaginaEmail : public QWidget {
    Q_OBJECT
public:
    PaginaEmail(ClienteApi* api, QWidget* parent = nullptr);

    void definirTema(const Tema& tema);
    void carregarEmails();
    // Esvazia o detalhe e mostra o texto no lugar da mensagem.
    void fecharDetalheEmail(const QString& texto);

    ContasEmail* contas() const { return m_contas; }

    QTableWidget* tabelaEntrada = nullptr;
    QTableWidget* tabelaSaida = nullptr;
    QLabel* rotuloDetalhe = nullptr;
    QLabel* avisoDetalhe = nullptr;
    QPlainTextEdit* editorResposta = nullptr;
    QPushButton* botaoAprovar = nullptr;
    QPushButton* botaoDescartar = nullptr;

    int codigoEmailAberto() const { return m_codigoAberto; }
    bool podeDecidir() const { return m_podeDecidir; }

signals:
    void aviso(QString texto);

public slots:
    void abrirEmail();
    void aprovarEmail();
    void descartarEmail();

protected:
    void showEvent(QShowEvent* evento) override;

private:
    // Cada lista com altura para LINHAS_A_VISTA linhas inteiras.
    void ajustarAlturasDasListas();
    QWidget* montarRecebidos();
    QWidget* montarDetalhe();
    QWidget* montarSaidas();
    void aoReceberLista(const QJsonObject& resposta);
    void aoReceberDetalhe(int codigo, const QJsonObject& resposta);
    void mostrarAviso(const QString& textoRico);
    void definirDecidivel(bool decidivel);
    // Envia uma decisão; sucesso fecha o detalhe, falha devolve os botões.
    void decidir(const QString& rota, const QJsonObject& corpo, const QString& oQue,
                 const QString& textoSucesso, const QString& textoFalha);

    ClienteApi* m_api;
    Tema m_tema;
    ContasEmail* m_contas = nullptr;
    QJsonArray m_entradaPendente;
    int m_codigoAberto = 0;
    QString m_remetenteAberto;
    bool m_podeDecidir = false;
    // "Carregando…" sobre os recebidos e as saídas até a lista chegar.
    QList<AvisoDeCarga*> m_avisos;
};

}
