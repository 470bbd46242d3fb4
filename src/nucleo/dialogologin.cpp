#include "nucleo/dialogologin.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include "nucleo/clienteapi.h"

namespace zarn {

const QString DialogoLogin::CHAVE_LEMBRAR = QStringLiteral("lembrar");
const QString DialogoLogin::CHAVE_LEMBRAR_USUARIO = QStringLiteral("lembrar_usuario");
const QString DialogoLogin::CHAVE_LEMBRAR_TOKEN = QStringLiteral("lembrar_token");

DialogoLogin::DialogoLogin(ClienteApi* api_, QWidget* parent)
    : QDialog(parent), api(api_)
{
    setWindowTitle(tr("Entrar"));
    campoEndereco = new QLineEdit(QSettings().value(QStringLiteral("servidor"),
                                                    QStringLiteral("http://127.0.0.1:8090")).toString(), this);
    campoUsuario = new QLineEdit(this);
    campoSenha = new QLineEdit(this);
    campoSenha->setEchoMode(QLineEdit::Password);
    rotuloErro = new QLabel(this);
    rotuloErro->setWordWrap(true);
    rotuloErro->setTextFormat(Qt::PlainText);
    rotuloErro->hide();
    botaoEntrar = new QPushButton(tr("Entrar"), this);
    botaoEntrar->setObjectName(QStringLiteral("primario"));
    botaoEntrar->setDefault(true);

    auto* form = new QFormLayout;
    form->addRow(tr("Servidor"), campoEndereco);
    form->addRow(tr("Usuário"), campoUsuario);
    form->addRow(tr("Senha"), campoSenha);
    auto* caixa = new QVBoxLayout(this);
    caixa->addLayout(form);
    caixa->addWidget(rotuloErro);
    caixa->addWidget(botaoEntrar);

    connect(botaoEntrar, &QPushButton::clicked, this, [this] {
        botaoEntrar->setEnabled(false);
        rotuloErro->hide();
        api->definirServidor(campoEndereco->text());
        api->entrar(campoUsuario->text().trimmed(), campoSenha->text());
    });
    connect(api, &ClienteApi::entrou, this, [this](bool ok, const QString& erro) {
        botaoEntrar->setEnabled(true);
        if (ok) {
            QSettings().setValue(QStringLiteral("servidor"), api->servidor());
            accept();
            return;
        }
        rotuloErro->setText(erro);
        rotuloErro->show();
    });
}

void DialogoLogin::esquecerSessaoGuardada()
{
    QSettings().remove(CHAVE_LEMBRAR_TOKEN);
}

}
