#pragma once
#include <QJsonObject>
#include <QObject>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QVBoxLayout;
class QWidget;

namespace zarn {

class ClienteApi;
struct Tema;

// As duas seções de baixo da tela do servidor: "Ligar e desligar" (reinício e
// desligamento, com aviso, o nome do servidor digitado e uma pergunta) e
// "Acesso ao servidor" (o cadastro com a credencial de root).
//
// O formulário tem dois estados: limpo, em que cada resposta reescreve os
// campos, e editado (`alterado`), em que as respostas deixam o que o usuário
// digitou em paz; salvar com sucesso volta ao limpo. A senha nunca vem nas
// respostas: só o botão "Mostrar" (administradores) a busca, e salvar a
// esconde de novo. Os textos do servidor entram escapados nos textos ricos.
// Os widgets são filhos da tela dada; as caixas de mensagem também.
class AcessoServidor : public QObject {
    Q_OBJECT
public:
    AcessoServidor(ClienteApi* api, const Tema& tema, QWidget* tela);

    void montarEnergia(QVBoxLayout* pagina);
    void montarCadastro(QVBoxLayout* pagina);

    // Cada resposta do servidor (o objeto "painel").
    void aplicarCadastro(const QJsonObject& painel);
    void aplicarEstadoCadastro(const QJsonObject& cadastro);
    void pedirEnergia(const QString& acao, const QString& verbo);
    void salvarCadastro();

    bool alterado = false;
    bool preenchendo = false;

    QPlainTextEdit* campoDescricao = nullptr;
    QLabel* rotuloConfirmacao = nullptr;
    QGroupBox* grupoEnergia = nullptr;
    QWidget* controlesEnergia = nullptr;
    QLabel* avisoEnergia = nullptr;
    QLineEdit* campoConfirmacao = nullptr;
    QPushButton* botaoReiniciar = nullptr;
    QPushButton* botaoDesligar = nullptr;
    QLabel* ultimoPedido = nullptr;
    QString confirmacaoEsperada;
    QGroupBox* grupoCadastro = nullptr;
    QLineEdit* campoNome = nullptr;
    QLineEdit* campoEndereco = nullptr;
    QSpinBox* campoPortaSsh = nullptr;
    QLineEdit* campoUsuario = nullptr;
    QLineEdit* campoSenha = nullptr;
    QSpinBox* campoIntervalo = nullptr;
    QCheckBox* caixaAtivo = nullptr;
    QCheckBox* caixaPermiteEnergia = nullptr;
    QLabel* estadoCadastro = nullptr;
    QPushButton* botaoSalvar = nullptr;
    QPushButton* botaoMostrar = nullptr;
    bool senhaRevelada = false;

    static constexpr int PORTA_SSH_PADRAO = 22;
    static constexpr int INTERVALO_PADRAO = 15;

signals:
    void aviso(QString texto);
    // O cadastro foi salvo; painel é o estado novo do servidor que veio na resposta.
    void salvo(QJsonObject painel);

private:
    void alternarSenha();
    void esconderSenha();
    void marcarAlterado();
    void habilitarEnergia(bool sim);

    ClienteApi* m_api;
    const Tema& m_tema;
    QWidget* m_tela;
    QString m_textoAntesDeRevelar;
    QString m_valorRevelado;
};

}
