#pragma once
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zarn {

class ClienteApi;

// Provisório: entrada mínima (endereço, usuário e senha) até o diálogo completo.
class DialogoLogin : public QDialog {
    Q_OBJECT
public:
    static const QString CHAVE_LEMBRAR;
    static const QString CHAVE_LEMBRAR_USUARIO;
    static const QString CHAVE_LEMBRAR_TOKEN;

    explicit DialogoLogin(ClienteApi* api, QWidget* parent = nullptr);

    static void esquecerSessaoGuardada();

private:
    ClienteApi* api;
    QLineEdit* campoEndereco;
    QLineEdit* campoUsuario;
    QLineEdit* campoSenha;
    QLabel* rotuloErro;
    QPushButton* botaoEntrar;
};

}
