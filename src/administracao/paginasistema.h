#pragma once
#include "administracao/paginaadministracao.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QJsonObject;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace zarn {

// Página "Sistema e IA": as configurações que valem para o servidor inteiro
// (conta do sistema na nimbra e o modelo, personalidade mestra, resposta a
// número de WhatsApp desconhecido, tempos limite, interruptores do vigia, o
// direito do perfil "Usuário" no mapa e os prazos de retenção), com o botão
// que as grava e, sob a retenção, o estado real do histórico.
//
// Cada carga troca todos os valores mostrados e dispara duas outras: o estado
// do histórico ("/manutencao.php") e a lista de modelos da conta. Quem decide
// se a página se edita é só o "pode_editar" da resposta. "Salvar
// configurações" fica desligado até a primeira carga: gravar uma página que
// nunca carregou apagaria cada configuração do servidor com brancos e zeros.
class PaginaSistema : public PaginaAdministracao {
    Q_OBJECT
public:
    explicit PaginaSistema(ClienteApi* api, QWidget* parent = nullptr);

    // GET "/configuracoes.php"; chamada por atualizar() e depois de gravar.
    void carregarConfiguracoes();
    void aplicarConfiguracoes(const QJsonObject& resposta);
    // GET "/modelos_motor.php?motor=NIMBRA"; a resposta vale com o atual dado aqui.
    void carregarModelos(const QString& atual);
    void aplicarModelos(const QJsonObject& resposta, const QString& atual);
    // GET "/manutencao.php" e o que ela mostra sob a retenção.
    void carregarEstadoHistorico();
    void aplicarEstadoHistorico(const QJsonObject& resposta);
    // O corpo de "/configuracoes_salvar.php" tirado da página agora.
    QJsonObject corpoParaSalvar() const;

public slots:
    void salvarConfiguracoes();

private:
    QWidget* montarConteudo();
    void aplicarDireitos(bool podeEditar, bool senhaConfigurada);
    void alternarSenha();
    void mascararSenha();
    void mostrarResultado(const QString& texto, bool erro);

    QFormLayout* m_formConfiguracoes = nullptr;
    QLineEdit* m_campoUrlNimbra = nullptr;
    QLabel* m_rotuloDicaUrl = nullptr;
    QLineEdit* m_campoUsuarioNimbra = nullptr;
    QLineEdit* m_campoSenhaNimbra = nullptr;
    QPushButton* m_botaoVerSenhaNimbra = nullptr;
    QLabel* m_rotuloDicaModelos = nullptr;
    QComboBox* m_comboModelo = nullptr;
    QLabel* m_rotuloAvisoModelos = nullptr;
    QPlainTextEdit* m_editorPersonalidade = nullptr;
    QPlainTextEdit* m_editorRespostaDesconhecido = nullptr;
    QSpinBox* m_campoTimeoutSessao = nullptr;
    QSpinBox* m_campoTimeoutIa = nullptr;
    QCheckBox* m_caixaVigiaAtivo = nullptr;
    QComboBox* m_comboIntervaloVigia = nullptr;
    QCheckBox* m_caixaIaPodeAgir = nullptr;
    QCheckBox* m_caixaIaPodeReiniciar = nullptr;
    QLabel* m_rotuloTituloPermissoes = nullptr;
    QCheckBox* m_caixaGerenciaMapa = nullptr;
    QLabel* m_rotuloExplicaGerencia = nullptr;
    QSpinBox* m_campoRetencaoBruto = nullptr;
    QSpinBox* m_campoRetencaoHora = nullptr;
    QSpinBox* m_campoRetencaoDia = nullptr;
    QSpinBox* m_campoRetencaoExecucao = nullptr;
    QSpinBox* m_campoRetencaoBackup = nullptr;
    QCheckBox* m_caixaExpurgo = nullptr;
    QLabel* m_rotuloNotaRetencao = nullptr;
    QLabel* m_rotuloTituloHistorico = nullptr;
    QTableWidget* m_tabelaHistorico = nullptr;
    QLabel* m_rotuloNotaHistorico = nullptr;
    QLabel* m_rotuloResultadoConfiguracoes = nullptr;
    QPushButton* m_botaoSalvarConfiguracoes = nullptr;

    bool m_carregouUmaVez = false;
    bool m_nimbraDisponivel = false;
    bool m_gerenciaMapaDisponivel = false;
    QString m_modeloAtual;
    bool m_ultimoSalvarFalhou = false;
    bool m_senhaRevelada = false;
    QString m_textoAntesDeRevelar;
    QString m_valorRevelado;
};

}
