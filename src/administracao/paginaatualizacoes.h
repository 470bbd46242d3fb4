#pragma once
#include <QJsonObject>
#include <QString>

#include "administracao/paginaadministracao.h"

class QCheckBox;
class QJsonArray;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimeEdit;
class QTimer;

namespace zarn {

class AvisoDeCarga;

// A página "Atualizações": o serviço de atualização do servidor (versão
// instalada e disponível, o que muda, avisos, a atualização em andamento, a
// configuração e o histórico) e as quatro ações (verificar, aplicar agora,
// cancelar a agendada, salvar a configuração).
//
// Consulta: ao recarregar a tela, ao virar a aba atual e a cada 5 s enquanto
// é a aba atual e está visível (definirCorrente liga e desliga o ciclo). Uma
// falha de consulta para o ciclo e desabilita os botões até a próxima
// resposta com conteúdo.
//
// O que a pessoa digitou na configuração sobrevive às consultas e a um
// salvar recusado (só um salvar aceito devolve os campos ao servidor); e
// "Salvar" fica desabilitado até a configuração ter chegado uma vez, para
// nunca gravar um endereço vazio que nunca foi lido.
class PaginaAtualizacoes : public PaginaAdministracao {
    Q_OBJECT
public:
    static constexpr int INTERVALO_MS = 5000;

    explicit PaginaAtualizacoes(ClienteApi* api, QWidget* parent = nullptr);

    void carregarAtualizacoes();
    void aplicarEstadoAtualizacoes(const QJsonObject& a);
    // A regra dos botões.
    void atualizarBotoesAtualizacao();
    // A aba atual mudou: sendo esta, carrega já e (re)começa o ciclo.
    void definirCorrente(bool corrente);
    bool consultando() const;

    QLabel* rotuloInstalada = nullptr;
    QLabel* rotuloDisponivel = nullptr;
    QLabel* rotuloMudancas = nullptr;
    QLabel* rotuloVerificada = nullptr;
    QLabel* linhaFalha = nullptr;
    QLabel* linhaProgresso = nullptr;
    QLabel* avisoServico = nullptr;
    QLabel* avisoFonte = nullptr;
    QLabel* avisoMigracao = nullptr;
    QLineEdit* campoUrl = nullptr;
    QCheckBox* caixaAutomatica = nullptr;
    QTimeEdit* editorInicio = nullptr;
    QTimeEdit* editorFim = nullptr;
    QLabel* linhaResultadoSalvar = nullptr;
    QPushButton* botaoSalvar = nullptr;
    QPushButton* botaoVerificar = nullptr;
    QPushButton* botaoAplicar = nullptr;
    QPushButton* botaoCancelar = nullptr;
    QTableWidget* tabelaHistorico = nullptr;
    AvisoDeCarga* m_carga = nullptr;
    QLabel* rotuloHistoricoVazio = nullptr;

public slots:
    void verificarAtualizacoesAgora();
    void aplicarAtualizacaoAgora();
    void cancelarAtualizacaoAgendada();
    void salvarAtualizacoes();

private:
    QWidget* montarConteudo();
    QWidget* linhaComAjuda(QWidget* pai, QWidget* campo, const QString& ajuda);
    void preencherConfiguracao(const QJsonObject& a);
    void preencherHistorico(const QJsonArray& historico);
    // Check, aplicar e cancelar: a mesma volta, com o botão e os textos de cada uma.
    void pedirAcao(QPushButton* botao, const QString& textoBotao, const QString& textoEmCurso, const QString& rota,
                   const QJsonObject& corpo, const QString& oQue, const QString& textoSucesso,
                   const QString& textoFalha, bool recarregarNaFalha);
    // Pergunta com o botão que recusa como padrão e como Esc.
    bool confirmar(const QString& objeto, int icone, const QString& titulo, const QString& texto,
                   const QString& recusar, const QString& aceitar, int papelAceitar);

    QTimer* m_timer = nullptr;
    bool m_corrente = false;
    bool m_migracaoPendente = false;
    bool m_falhaAoConsultar = false;
    bool m_preenchendo = false;
    bool m_configEditada = false;
    bool m_configRecebida = false;
    bool m_acaoEmCurso = false;
    QString m_versaoDisponivel;
    int m_codigoEmAndamento = 0;
    QString m_situacaoEmAndamento;
    QString m_versaoEmAndamento;
    bool m_instalacaoFonte = false;
};

// O rótulo de um código de situação de atualização (o próprio código quando desconhecido).
QString rotuloSituacaoAtualizacao(const QString& codigo);

}
