#pragma once
#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace zarn {

class ClienteApi;

// A tela de entrada: endereço do servidor, usuário e senha, "lembrar de
// mim" e a retomada sozinha da sessão lembrada. O token lembrado fica no
// cofre de senhas do sistema (CofreSessao), por endereço de servidor.
class DialogoLogin : public QDialog {
    Q_OBJECT
public:
    static const QString CHAVE_LEMBRAR;
    static const QString CHAVE_LEMBRAR_USUARIO;
    static const QString CHAVE_LEMBRAR_TOKEN;

    struct PartesEndereco {
        QString esquema = QStringLiteral("http");
        QString host;
        int porta = 8090;
    };

    explicit DialogoLogin(ClienteApi* api, QWidget* parent = nullptr);

    // Esquece o token lembrado do servidor guardado em "servidor".
    static void esquecerSessaoGuardada();

    static PartesEndereco separarEndereco(const QString& texto);
    static QString montarEndereco(const PartesEndereco& partes);

    QString enderecoEscolhido() const;

private slots:
    void tentarEntrar();
    void aoEntrar(bool ok, const QString& erro);
    void desmontarCampoIp();
    void tentarRetomar();
    void aoRetomar(bool ok, bool tokenRecusado, const QString& erro);
    void travarCampos(bool travar);

private:
    void aoLerToken(bool ok, const QString& token);
    void mostrarErro(const QString& texto);

    ClienteApi* api;
    QLineEdit* campoIp;
    QSpinBox* campoPorta;
    QString esquema = QStringLiteral("http");
    QLineEdit* campoUsuario;
    QLineEdit* campoSenha;
    QCheckBox* caixaLembrar;
    QLabel* rotuloErro;
    QPushButton* botaoEntrar;

    // O endereço guardado na última entrada, como a chave do cofre o conhece.
    QString servidorGuardado;
    // Para onde foi o pedido pendente: a resposta é gravada para ele, não
    // para o que estiver nos campos quando ela chegar.
    QString enderecoPedido;
    QString usuarioPedido;
    QString enderecoRetomada;
};

}
